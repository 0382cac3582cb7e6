// Simulated security: the process's token and its user's SID (with the
// platform's binary layout: revision, count, authority, sub-authorities),
// SIDs as text, and security descriptors made from SDDL (self-relative, with
// a DACL of allow and deny entries) that the kernel's named objects check.
// Test-only controls (users, sessions, rights): control/security.h.
#pragma once

#include "platform/sim/sim_types.h"

typedef void* PSID;
typedef void* PSECURITY_DESCRIPTOR;
typedef HANDLE* PHANDLE;
typedef ULONG* PULONG;

typedef struct _SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
} SID_AND_ATTRIBUTES, *PSID_AND_ATTRIBUTES;

typedef struct _TOKEN_USER {
  SID_AND_ATTRIBUTES User;
} TOKEN_USER, *PTOKEN_USER;

typedef enum _TOKEN_INFORMATION_CLASS {
  TokenUser = 1,
  TokenGroups,
  TokenPrivileges,
  TokenOwner,
  TokenPrimaryGroup,
  TokenDefaultDacl,
  TokenSource,
  TokenType,
} TOKEN_INFORMATION_CLASS;

#define TOKEN_ASSIGN_PRIMARY 0x0001
#define TOKEN_DUPLICATE 0x0002
#define TOKEN_IMPERSONATE 0x0004
#define TOKEN_QUERY 0x0008
#define TOKEN_QUERY_SOURCE 0x0010
#define TOKEN_ADJUST_PRIVILEGES 0x0020
#define TOKEN_ADJUST_GROUPS 0x0040
#define TOKEN_ADJUST_DEFAULT 0x0080
#define TOKEN_READ (STANDARD_RIGHTS_READ | TOKEN_QUERY)

#define SDDL_REVISION_1 1

#define ERROR_NOACCESS 998L
#define ERROR_UNKNOWN_REVISION 1305L
#define ERROR_INVALID_ACL 1336L
#define ERROR_INVALID_SID 1337L
#define ERROR_INVALID_SECURITY_DESCR 1338L

// A pseudo-handle that stands for the calling process (nothing to close).
HANDLE GetCurrentProcess(void);
// The token of the calling process, closed with CloseHandle.
BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
// TokenUser: a TOKEN_USER whose SID follows it in the buffer. A buffer too
// small (or none): FALSE, ERROR_INSUFFICIENT_BUFFER and *returned the size
// needed. The token must have been opened with TOKEN_QUERY.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS information_class, LPVOID information,
                         DWORD length, PDWORD returned);
// The SID as text, in a local block the caller frees with LocalFree.
BOOL ConvertSidToStringSidA(PSID sid, LPSTR* text);
// A self-relative security descriptor from SDDL ("O:", "G:", "D:" with the
// flags P, AI, AR, NO_ACCESS_CONTROL and entries "(A;;GA;;;S-1-5-21-...)" or
// "(D;...)" for allow and deny, with the SIDs' aliases WD, SY, BA, BU, AU,
// IU, CO), in a local block freed with LocalFree; *size (optional) its size.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR sddl, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor, PULONG size);
