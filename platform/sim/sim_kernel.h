// Simulated kernel objects: named mutexes owned by a thread (recursively),
// abandoned when their owner ends holding them, each with an access list
// that decides who may open it (the one its creator's descriptor gives,
// else its creator's token's default); names in the session's namespace or in
// "Global\"; threads of the process, whose handles a wait ends on when they
// end; the process's token; waits on them, plain or with the thread's
// messages; and the tick count on the virtual clock. Test-only controls:
// control/kernel.h.
#pragma once

#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_security.h"
#include "platform/sim/sim_types.h"

#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFFu
#define INFINITE 0xFFFFFFFFu
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_SENDMESSAGE 0x0040
#define QS_ALLINPUT 0x04FF
#define STILL_ACTIVE 259L
#define ERROR_INVALID_NAME 123L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NOT_OWNER 288L

#define MUTANT_QUERY_STATE 0x0001
#define MUTEX_MODIFY_STATE MUTANT_QUERY_STATE
#define MUTEX_ALL_ACCESS 0x001F0001
#define CREATE_SUSPENDED 0x00000004

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// An existing name is opened with MUTEX_ALL_ACCESS, which its access list
// must grant the caller (else no handle and ERROR_ACCESS_DENIED).
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initial_owner, LPCSTR name);
// ERROR_FILE_NOT_FOUND for a name no mutex has.
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE handle);
// A mutex, or a thread (which ends the wait when it has ended).
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
// Wakes for the objects (any one of them) and, with a wake mask, for input in
// the calling thread's queue: WAIT_OBJECT_0 + count. QS_SENDMESSAGE alone
// wakes only for messages other threads send (a posted one does not).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms,
                                DWORD wake_mask);
// A thread of the calling process running `start(parameter)`: it starts when
// the caller first blocks (the simulation runs one thread at a time), with
// its own id, last error, message queue and COM apartment.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD thread_id);
// STILL_ACTIVE while the thread runs, then what its start routine returned.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);
DWORD GetCurrentThreadId(void);
DWORD GetTickCount(void);
// The simulated process's id (never 0).
DWORD GetCurrentProcessId(void);
