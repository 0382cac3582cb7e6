#include "platform/sim/control/security.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "platform/sim/control/core.h"
#include "platform/sim/control/memory.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/system.h"

namespace {

// The machine's own part of its users' SIDs; each user's relative id follows.
const char kMachinePart[] = "S-1-5-21-2177493061-1284226435-3914637251-";

struct User {
  std::u16string name;
  std::string sid;
};

struct Users {
  std::vector<User> users;
  std::map<int, size_t> process_user;  // a process not named here runs as users[0]
  std::map<int, int> process_session;  // not named: session 1
  std::map<int, sim::Rights> process_rights;  // not named: the machine's
  sim::Rights rights = sim::Rights::Administrator;
};

Users& U() {
  static Users u;
  return u;
}

sim::Rights RightsFromEnvironment() {
  const char* role = std::getenv("SIM_RIGHTS");
  return role && std::strcmp(role, "user") == 0 ? sim::Rights::StandardUser : sim::Rights::Administrator;
}

void Fresh() {
  U() = Users();
  U().users.push_back({u"tester", std::string(kMachinePart) + "1001"});
  U().rights = RightsFromEnvironment();
}

struct Hooks {
  Hooks() {
    Fresh();
    sim::RegisterReset(Fresh);
    // A new process runs as the user, and in the session, of its maker.
    sim::proc::OnProcessStart([](int process, int parent) {
      auto user = U().process_user.find(parent);
      if (user != U().process_user.end()) U().process_user[process] = user->second;
      auto session = U().process_session.find(parent);
      if (session != U().process_session.end()) U().process_session[process] = session->second;
      auto rights = U().process_rights.find(parent);
      if (rights != U().process_rights.end()) U().process_rights[process] = rights->second;
    });
  }
} hooks;

size_t CurrentIndex() {
  auto it = U().process_user.find(sim::proc::Current());
  return it == U().process_user.end() ? 0 : it->second;
}

size_t IndexOf(const std::u16string& name) {
  for (size_t i = 0; i < U().users.size(); ++i)
    if (sim::text::SameIgnoringCase(U().users[i].name, name)) return i;
  U().users.push_back({name, std::string(kMachinePart) + std::to_string(1001 + U().users.size())});
  return U().users.size() - 1;
}

// --- SIDs ---

// A SID's text ("S-1-5-21-...") as its bytes; false when it is none.
bool SidFromText(const std::string& text, std::string* bytes) {
  if (text.size() < 4 || (text[0] != 'S' && text[0] != 's') || text[1] != '-') return false;
  std::vector<unsigned long long> parts;
  size_t at = 2;
  while (at <= text.size()) {
    size_t end = text.find('-', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    if (part.empty()) return false;
    char* stop = nullptr;
    const unsigned long long n = std::strtoull(part.c_str(), &stop, 0);
    if (*stop != 0) return false;
    parts.push_back(n);
    at = end + 1;
  }
  // Revision 1, an authority, then up to 15 sub-authorities of 32 bits.
  if (parts.size() < 2 || parts[0] != 1 || parts.size() - 2 > 15 || parts[1] >= (1ULL << 48)) return false;
  bytes->clear();
  bytes->push_back(1);
  bytes->push_back(static_cast<char>(parts.size() - 2));
  for (int shift = 40; shift >= 0; shift -= 8) bytes->push_back(static_cast<char>((parts[1] >> shift) & 0xFF));
  for (size_t i = 2; i < parts.size(); ++i) {
    if (parts[i] > 0xFFFFFFFFULL) return false;
    const uint32_t sub = static_cast<uint32_t>(parts[i]);
    for (int b = 0; b < 4; ++b) bytes->push_back(static_cast<char>((sub >> (8 * b)) & 0xFF));
  }
  return true;
}

// The length of the SID at `p`, or 0 when it is not a valid one.
size_t SidLength(const unsigned char* p) {
  if (!p || p[0] != 1 || p[1] > 15) return 0;
  return 8 + 4 * static_cast<size_t>(p[1]);
}

std::string SidToText(const unsigned char* p) {
  unsigned long long authority = 0;
  for (int i = 2; i < 8; ++i) authority = (authority << 8) | p[i];
  std::ostringstream out;
  out << "S-1-";
  if (authority >= (1ULL << 32)) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "0x%012llX", authority);
    out << hex;
  } else {
    out << authority;
  }
  for (int i = 0; i < p[1]; ++i) {
    uint32_t sub = 0;
    std::memcpy(&sub, p + 8 + 4 * i, 4);
    out << "-" << sub;
  }
  return out.str();
}

// A SID written in SDDL: its text, or one of the well-known aliases.
bool SddlSid(const std::string& token, std::string* bytes) {
  static const std::map<std::string, std::string> aliases = {
      {"WD", "S-1-1-0"},      {"SY", "S-1-5-18"},      {"BA", "S-1-5-32-544"}, {"BU", "S-1-5-32-545"},
      {"AU", "S-1-5-11"},     {"IU", "S-1-5-4"},       {"CO", "S-1-3-0"},      {"NU", "S-1-5-2"},
      {"AN", "S-1-5-7"},      {"LS", "S-1-5-19"},      {"NS", "S-1-5-20"},
  };
  auto alias = aliases.find(token);
  return SidFromText(alias != aliases.end() ? alias->second : token, bytes);
}

// --- descriptors ---

constexpr WORD kSelfRelative = 0x8000;
constexpr WORD kDaclPresent = 0x0004;
constexpr WORD kDaclProtected = 0x1000;
constexpr WORD kDaclAutoInheritRequired = 0x0100;
constexpr WORD kDaclAutoInherited = 0x0400;
constexpr BYTE kAllowedAce = 0;
constexpr BYTE kDeniedAce = 1;
constexpr BYTE kInheritOnly = 0x08;
constexpr size_t kHeaderSize = 20;  // revision, pad, control, four offsets

struct ParsedAce {
  BYTE type;
  BYTE flags;
  DWORD mask;
  std::string sid;
};

std::vector<std::string> SplitFields(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

bool SddlRights(const std::string& text, DWORD* mask) {
  *mask = 0;
  if (text.empty()) return true;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    char* stop = nullptr;
    *mask = static_cast<DWORD>(std::strtoul(text.c_str(), &stop, 16));
    return *stop == 0;
  }
  static const std::map<std::string, DWORD> codes = {
      {"GA", GENERIC_ALL},   {"GR", GENERIC_READ}, {"GW", GENERIC_WRITE}, {"GX", GENERIC_EXECUTE},
      {"RC", READ_CONTROL},  {"SD", DELETE},       {"WD", WRITE_DAC},     {"WO", WRITE_OWNER},
      {"KA", 0xF003F},       {"KR", 0x20019},      {"KW", 0x20006},       {"KX", 0x20019},
      {"FA", 0x1F01FF},      {"FR", 0x120089},     {"FW", 0x120116},      {"FX", 0x1200A0},
  };
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    auto it = codes.find(text.substr(i, 2));
    if (it == codes.end()) return false;
    *mask |= it->second;
  }
  return true;
}

bool SddlAceFlags(const std::string& text, BYTE* flags) {
  static const std::map<std::string, BYTE> codes = {
      {"OI", 0x01}, {"CI", 0x02}, {"NP", 0x04}, {"IO", 0x08}, {"ID", 0x10}};
  *flags = 0;
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    auto it = codes.find(text.substr(i, 2));
    if (it == codes.end()) return false;
    *flags |= it->second;
  }
  return true;
}

// "(A;flags;rights;;;sid)" without its parentheses.
bool SddlAce(const std::string& text, ParsedAce* ace) {
  const std::vector<std::string> f = SplitFields(text, ';');
  if (f.size() != 6 || !f[3].empty() || !f[4].empty()) return false;
  if (f[0] == "A") ace->type = kAllowedAce;
  else if (f[0] == "D") ace->type = kDeniedAce;
  else return false;
  return SddlAceFlags(f[1], &ace->flags) && SddlRights(f[2], &ace->mask) && SddlSid(f[5], &ace->sid);
}

void PutWord(std::string* out, size_t at, WORD w) { std::memcpy(&(*out)[at], &w, 2); }
void PutDword(std::string* out, size_t at, DWORD d) { std::memcpy(&(*out)[at], &d, 4); }

std::string BuildAcl(const std::vector<ParsedAce>& aces) {
  std::string acl(8, '\0');
  for (const ParsedAce& a : aces) {
    std::string ace(8, '\0');
    ace[0] = static_cast<char>(a.type);
    ace[1] = static_cast<char>(a.flags);
    PutWord(&ace, 2, static_cast<WORD>(8 + a.sid.size()));
    PutDword(&ace, 4, a.mask);
    acl += ace + a.sid;
  }
  acl[0] = 2;  // the ACL's revision
  PutWord(&acl, 2, static_cast<WORD>(acl.size()));
  PutWord(&acl, 4, static_cast<WORD>(aces.size()));
  return acl;
}

// SDDL into the bytes of a self-relative descriptor; the error when it is none.
DWORD ParseSddl(const std::string& sddl, std::string* out) {
  std::string owner, group;
  bool dacl_present = false, null_dacl = false;
  WORD control = kSelfRelative;
  std::vector<ParsedAce> aces;
  size_t at = 0;
  while (at < sddl.size()) {
    if (at + 1 >= sddl.size() || sddl[at + 1] != ':') return ERROR_INVALID_PARAMETER;
    const char part = sddl[at];
    at += 2;
    // The part runs to the next "X:" that is not inside an entry.
    size_t end = at;
    int depth = 0;
    while (end < sddl.size()) {
      const char c = sddl[end];
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (depth == 0 && end + 1 < sddl.size() && sddl[end + 1] == ':' &&
          (c == 'O' || c == 'G' || c == 'D' || c == 'S') && end > at)
        break;
      ++end;
    }
    const std::string body = sddl.substr(at, end - at);
    at = end;
    if (part == 'O' || part == 'G') {
      std::string sid;
      if (!SddlSid(body, &sid)) return ERROR_INVALID_SID;
      (part == 'O' ? owner : group) = sid;
    } else if (part == 'D') {
      dacl_present = true;
      size_t p = 0;
      while (p < body.size() && body[p] != '(') ++p;
      std::string flags = body.substr(0, p);
      for (;;) {
        if (flags.compare(0, 1, "P") == 0) {
          control |= kDaclProtected;
          flags.erase(0, 1);
        } else if (flags.compare(0, 2, "AI") == 0) {
          control |= kDaclAutoInherited;
          flags.erase(0, 2);
        } else if (flags.compare(0, 2, "AR") == 0) {
          control |= kDaclAutoInheritRequired;
          flags.erase(0, 2);
        } else if (flags.compare(0, 17, "NO_ACCESS_CONTROL") == 0) {
          null_dacl = true;
          flags.erase(0, 17);
        } else {
          break;
        }
      }
      if (!flags.empty()) return ERROR_INVALID_PARAMETER;
      while (p < body.size()) {
        if (body[p] != '(') return ERROR_INVALID_ACL;
        const size_t close = body.find(')', p);
        if (close == std::string::npos) return ERROR_INVALID_ACL;
        ParsedAce ace{};
        if (!SddlAce(body.substr(p + 1, close - p - 1), &ace)) return ERROR_INVALID_ACL;
        aces.push_back(ace);
        p = close + 1;
      }
    } else if (part == 'S') {
      // A system ACL (auditing) carries nothing the simulation checks.
    } else {
      return ERROR_INVALID_PARAMETER;
    }
  }
  if (dacl_present) control |= kDaclPresent;
  std::string sd(kHeaderSize, '\0');
  sd[0] = 1;  // the descriptor's revision
  PutWord(&sd, 2, control);
  if (dacl_present && !null_dacl) {
    PutDword(&sd, 16, static_cast<DWORD>(sd.size()));
    sd += BuildAcl(aces);
  }
  if (!owner.empty()) {
    PutDword(&sd, 4, static_cast<DWORD>(sd.size()));
    sd += owner;
  }
  if (!group.empty()) {
    PutDword(&sd, 8, static_cast<DWORD>(sd.size()));
    sd += group;
  }
  *out = sd;
  return ERROR_SUCCESS;
}

bool IsElevatedGroup(const std::string& sid_text) { return sid_text == "S-1-5-32-544"; }

// Whether an entry's SID is one the process's token holds.
bool HeldBy(const std::string& entry_sid, const std::string& user_sid, bool elevated) {
  for (const char* group : {"S-1-1-0", "S-1-5-11", "S-1-5-4", "S-1-5-32-545"})
    if (entry_sid == group) return true;
  if (IsElevatedGroup(entry_sid)) return elevated;
  return entry_sid == user_sid;
}

}  // namespace

HANDLE GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

BOOL ConvertSidToStringSidA(PSID sid, LPSTR* text) {
  if (sim::Enter("ConvertSidToStringSidA")) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (sim::sys::PlatformId() != VER_PLATFORM_WIN32_NT) {
    sim::SetError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (!text) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* p = static_cast<const unsigned char*>(sid);
  if (!SidLength(p)) {
    sim::SetError(ERROR_INVALID_SID);
    return FALSE;
  }
  const std::string s = SidToText(p);
  HLOCAL block = LocalAlloc(LMEM_FIXED, s.size() + 1);
  if (!block) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(block, s.c_str(), s.size() + 1);
  *text = static_cast<LPSTR>(block);
  return TRUE;
}

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR sddl, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor, PULONG size) {
  if (sim::Enter("ConvertStringSecurityDescriptorToSecurityDescriptorA", sddl ? sddl : "(null)")) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (sim::sys::PlatformId() != VER_PLATFORM_WIN32_NT) {
    sim::SetError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (!sddl || !descriptor) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (revision != SDDL_REVISION_1) {
    sim::SetError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  std::string bytes;
  if (const DWORD error = ParseSddl(sddl, &bytes)) {
    sim::SetError(error);
    return FALSE;
  }
  HLOCAL block = LocalAlloc(LMEM_FIXED, bytes.size());
  if (!block) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(block, bytes.data(), bytes.size());
  *descriptor = block;
  if (size) *size = static_cast<ULONG>(bytes.size());
  return TRUE;
}

namespace sim {

void SetRights(Rights rights) { U().rights = rights; }
Rights CurrentRights() {
  auto it = U().process_rights.find(sim::proc::Current());
  return it == U().process_rights.end() ? U().rights : it->second;
}

namespace users {

void RunAs(const sim::text::Text& name) { U().process_user[sim::proc::Current()] = IndexOf(name.wide()); }
std::string CurrentName() { return sim::text::ToAnsi(CurrentNameW()); }
std::u16string CurrentNameW() { return U().users[CurrentIndex()].name; }
std::string CurrentSid() { return U().users[CurrentIndex()].sid; }
std::string SidOf(const sim::text::Text& name) { return U().users[IndexOf(name.wide())].sid; }
void RenameCurrent(const sim::text::Text& name) { U().users[CurrentIndex()].name = name.wide(); }
void SetSession(int session) { U().process_session[sim::proc::Current()] = session; }
void RunWithRights(Rights rights) { U().process_rights[sim::proc::Current()] = rights; }
int CurrentSession() {
  auto it = U().process_session.find(sim::proc::Current());
  return it == U().process_session.end() ? 1 : it->second;
}

}  // namespace users

namespace security {

std::string SidBytes(const std::string& text) {
  std::string bytes;
  return SidFromText(text, &bytes) ? bytes : std::string();
}

std::string SidText(const void* sid) {
  const auto* p = static_cast<const unsigned char*>(sid);
  return SidLength(p) ? SidToText(p) : std::string();
}

bool ReadDescriptor(const void* descriptor, Dacl* dacl) {
  *dacl = Dacl();
  const auto* p = static_cast<const unsigned char*>(descriptor);
  if (!p || p[0] != 1) return false;
  WORD control = 0;
  DWORD dacl_at = 0;
  std::memcpy(&control, p + 2, 2);
  std::memcpy(&dacl_at, p + 16, 4);
  // Only the self-relative form, as ConvertStringSecurityDescriptorToSecurityDescriptorA makes it.
  if (!(control & kSelfRelative)) return false;
  if (!(control & kDaclPresent)) return true;  // no DACL: the creator's default
  dacl->from_descriptor = true;
  if (dacl_at == 0) {
    dacl->null = true;  // a null DACL: everyone may do everything
    return true;
  }
  const unsigned char* acl = p + dacl_at;
  WORD acl_size = 0, count = 0;
  std::memcpy(&acl_size, acl + 2, 2);
  std::memcpy(&count, acl + 4, 2);
  size_t at = 8;
  for (WORD i = 0; i < count; ++i) {
    if (at + 8 > acl_size) return false;
    Ace ace;
    WORD ace_size = 0;
    ace.allow = acl[at] == kAllowedAce;
    const bool known = acl[at] == kAllowedAce || acl[at] == kDeniedAce;
    ace.inherit_only = (acl[at + 1] & kInheritOnly) != 0;
    std::memcpy(&ace_size, acl + at + 2, 2);
    std::memcpy(&ace.mask, acl + at + 4, 4);
    if (ace_size < 8 || at + ace_size > acl_size) return false;
    const size_t sid_length = SidLength(acl + at + 8);
    if (!sid_length || 8 + sid_length > ace_size) return false;
    ace.sid = SidToText(acl + at + 8);
    if (known) dacl->aces.push_back(ace);
    at += ace_size;
  }
  return true;
}

Dacl DefaultDacl() {
  Dacl d;
  // An elevated process's token names the administrators (not its user) in
  // the access list it gives what it makes; any other names its user.
  const std::string owner = sim::Elevated() ? "S-1-5-32-544" : sim::users::CurrentSid();
  d.aces.push_back(Ace{true, false, GENERIC_ALL, owner});
  d.aces.push_back(Ace{true, false, GENERIC_ALL, "S-1-5-18"});
  return d;
}

bool Granted(const Dacl& dacl, DWORD desired, const GenericMapping& mapping) {
  if (dacl.null) return true;
  auto map = [&mapping](DWORD mask) {
    DWORD m = mask & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
    if (mask & GENERIC_READ) m |= mapping.read;
    if (mask & GENERIC_WRITE) m |= mapping.write;
    if (mask & GENERIC_EXECUTE) m |= mapping.execute;
    if (mask & GENERIC_ALL) m |= mapping.all;
    return m;
  };
  DWORD remaining = map(desired);
  const std::string user = sim::users::CurrentSid();
  const bool elevated = sim::Elevated();
  for (const Ace& ace : dacl.aces) {
    if (ace.inherit_only || !HeldBy(ace.sid, user, elevated)) continue;
    const DWORD mask = map(ace.mask);
    if (!ace.allow && (mask & remaining)) return false;
    if (ace.allow) remaining &= ~mask;
    if (!remaining) return true;
  }
  return remaining == 0;
}

}  // namespace security
}  // namespace sim
