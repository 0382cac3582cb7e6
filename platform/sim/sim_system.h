// Simulated system services: the thread's last error, the system's message
// texts, the current user's name and module file names.
#pragma once

#include "platform/sim/sim_types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define ERROR_MR_MID_NOT_FOUND 317L
#define UNLEN 256

void SetLastError(DWORD code);
DWORD GetLastError(void);
// Only FORMAT_MESSAGE_FROM_SYSTEM texts; with FORMAT_MESSAGE_ALLOCATE_BUFFER,
// `buffer` is really an LPSTR* that receives a LocalAlloc block.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD code, DWORD language, LPSTR buffer,
                     DWORD size, void* arguments);
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
