// Test-only controls of the simulated users and rights: who each simulated
// process runs as, in which session, and whether the machine's processes
// have the rights of an administrator or of a user without them.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/control/text.h"
#include "platform/sim/sim_security.h"

namespace sim {

// Administrator: every process may do everything the simulation knows (as
// the suite's tests have always assumed). StandardUser: the rights of a
// user without administrator rights, as every 64-bit and every manifested
// host runs on today's Windows: HKEY_LOCAL_MACHINE may only be read, a
// printer may be printed on but not administered (its global defaults,
// levels 2 and 8, are refused; the user's own, level 9, is allowed).
enum class Rights { Administrator, StandardUser };
// Machine-wide. sim::Reset sets it from the environment variable SIM_RIGHTS
// ("user": StandardUser; unset or anything else: Administrator), so that a
// whole suite can run again in the other role.
void SetRights(Rights rights);
// The current process's rights: its own where sim::users::RunWithRights set
// them, else the machine's.
Rights CurrentRights();
inline bool Elevated() { return CurrentRights() == Rights::Administrator; }

namespace users {

// Every process runs as a user (a name and a SID): after a reset, "tester".
// A process a RunTogether starts, or the one a Kill goes on as, runs as the
// user and in the session of the process that started it. Each user has an
// HKEY_CURRENT_USER and a profile (win.ini's sections) of their own, as on
// the NT family, and a device mode of their own for each printer.
//
// The current process runs as this user from now on (a new user of the
// machine, with a SID of its own, the first time the name is used).
void RunAs(const sim::text::Text& name);
// The current process's user: its name (in the ANSI code page, or as kept)
// and its SID as text ("S-1-5-21-...").
std::string CurrentName();
std::u16string CurrentNameW();
std::string CurrentSid();
// The SID of a user of the machine (made if new).
std::string SidOf(const sim::text::Text& name);
// Renames the current process's user (its SID stays).
void RenameCurrent(const sim::text::Text& name);

// The terminal-server session the current process runs in (1 after a
// reset). Kernel object names without "Global\" are the session's own.
void SetSession(int session);
int CurrentSession();

// The current process runs with these rights from now on, whatever the
// machine's (an elevated host beside one that is not); a process it starts
// inherits them.
void RunWithRights(Rights rights);

}  // namespace users

// For the simulation's areas: SIDs, and the access lists of named objects.
namespace security {

// A SID's bytes (the platform's layout) from its text; empty when invalid.
std::string SidBytes(const std::string& text);
// The text of the SID at `sid`; empty when it is none.
std::string SidText(const void* sid);

struct Ace {
  bool allow;
  bool inherit_only;  // for objects made below it, not for itself
  DWORD mask;
  std::string sid;  // as text
};
struct Dacl {
  bool from_descriptor = false;  // false: no DACL given, the creator's default applies
  bool null = false;             // a null DACL: everyone may do everything
  std::vector<Ace> aces;
};
// The DACL of a self-relative security descriptor; false when the bytes are
// not one.
bool ReadDescriptor(const void* descriptor, Dacl* dacl);
// What an object gets when its creator gives no descriptor, as the token's
// default access list gives it: the creator's user (the administrators, for
// an elevated process) and the system may do everything.
Dacl DefaultDacl();
// The rights generic bits stand for on a kind of object.
struct GenericMapping {
  DWORD read, write, execute, all;
};
// Whether the current process's user (with its groups: everyone, the
// authenticated and interactive users, the users, and the administrators
// when elevated) is granted every right desired.
bool Granted(const Dacl& dacl, DWORD desired, const GenericMapping& mapping);

}  // namespace security
}  // namespace sim
