// Simulated kernel objects: named mutexes owned by a process (recursively),
// abandoned when their owner ends holding them, refused to a process of
// another user; waits on them, plain or with the thread's messages; and the
// tick count on the virtual clock. Test-only controls: control/kernel.h.
#pragma once

#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_types.h"

#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFFu
#define INFINITE 0xFFFFFFFFu
#define QS_ALLINPUT 0x04FF
#define ERROR_INVALID_NAME 123L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NOT_OWNER 288L

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initial_owner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
// Wakes for the objects (any one of them) and, with a wake mask, for input in
// the calling process's queue: WAIT_OBJECT_0 + count.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms,
                                DWORD wake_mask);
DWORD GetTickCount(void);
// The simulated process's id (never 0).
DWORD GetCurrentProcessId(void);
