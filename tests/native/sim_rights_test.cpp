// Users and rights: a user without administrator rights in the simulated
// registry (the machine's keys read-only, whatever right of writing is
// asked and however it is asked; the user's own not); the role a whole
// suite runs in, from the environment; each process's user, its token, and
// the access lists of named mutexes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sim/control/all.h"
#include "platform/win.h"

namespace {

LONG OpenResult(HKEY root, const char* path, REGSAM access) {
  HKEY key = nullptr;
  const LONG r = RegOpenKeyExA(root, path, 0, access, &key);
  if (key) RegCloseKey(key);
  return r;
}

TEST(SimRights, TheMachinesKeysAreReadOnlyForAUserWithoutAdministratorRights) {
  struct Asked {
    const char* what;
    REGSAM access;
    bool writes;
  } asked[] = {
      {"query", KEY_QUERY_VALUE, false},  {"read", KEY_READ, false},
      {"generic read", GENERIC_READ, false}, {"maximum", MAXIMUM_ALLOWED, false},
      {"set value", KEY_SET_VALUE, true}, {"create sub-key", KEY_CREATE_SUB_KEY, true},
      {"create link", KEY_CREATE_LINK, true}, {"delete", DELETE, true},
      {"write DAC", WRITE_DAC, true},     {"write owner", WRITE_OWNER, true},
      {"write", KEY_WRITE, true},         {"read and write", KEY_READ | KEY_WRITE, true},
      {"all", KEY_ALL_ACCESS, true},      {"generic write", GENERIC_WRITE, true},
      {"generic all", GENERIC_ALL, true}, {"all, 64-bit view", KEY_ALL_ACCESS | KEY_WOW64_64KEY, true},
  };
  for (sim::Rights rights : {sim::Rights::Administrator, sim::Rights::StandardUser}) {
    sim::Reset();
    sim::SetRights(rights);
    const bool admin = rights == sim::Rights::Administrator;
    sim::reg::SetText(HKEY_LOCAL_MACHINE, "Software\\Vendor", "v", "machine");
    sim::reg::SetText(HKEY_CURRENT_USER, "Software\\Vendor", "v", "mine");
    for (const Asked& a : asked) {
      EXPECT_EQ(OpenResult(HKEY_LOCAL_MACHINE, "Software\\Vendor", a.access),
                a.writes && !admin ? ERROR_ACCESS_DENIED : ERROR_SUCCESS)
          << a.what << (admin ? " as administrator" : " as user");
      EXPECT_EQ(OpenResult(HKEY_CURRENT_USER, "Software\\Vendor", a.access), ERROR_SUCCESS) << a.what;
    }
    // A handle opened for everything it may have cannot write there; nor
    // can the machine's root; and no key is made or deleted there.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vendor", 0, MAXIMUM_ALLOWED, &key), ERROR_SUCCESS);
    const BYTE data[] = "x";
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, data, 2), admin ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "v", 0, REG_SZ, data, 2), admin ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
    HKEY made = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vendor\\New", 0, nullptr, 0, KEY_READ, nullptr, &made,
                              nullptr),
              admin ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
    if (made) RegCloseKey(made);
    EXPECT_EQ(sim::reg::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Vendor\\New"), admin);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vendor", 0, nullptr, 0, KEY_READ, nullptr, &made, nullptr),
              ERROR_SUCCESS) << "an existing key opens for reading";
    RegCloseKey(made);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, admin ? "Software\\Vendor\\New" : "Software\\Vendor"),
              admin ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
    EXPECT_EQ(sim::reg::ValueBytes(HKEY_LOCAL_MACHINE, "Software\\Vendor", "v"),
              std::string(admin ? "x" : "machine") + '\0');
    EXPECT_EQ(sim::Leaks(), "");
  }
}

// SIM_RIGHTS=user makes every reset a user's machine, so ctest can run a
// suite again in that role; anything else, or nothing, an administrator's.
TEST(SimRights, TheEnvironmentChoosesTheRoleAtEachReset) {
  const char* was = std::getenv("SIM_RIGHTS");
  const std::string saved = was ? was : "";
  struct Case {
    const char* value;  // null: unset
    sim::Rights rights;
  } cases[] = {{"user", sim::Rights::StandardUser}, {"admin", sim::Rights::Administrator},
               {nullptr, sim::Rights::Administrator}};
  for (const Case& c : cases) {
    if (c.value) setenv("SIM_RIGHTS", c.value, 1);
    else unsetenv("SIM_RIGHTS");
    sim::SetRights(c.rights == sim::Rights::Administrator ? sim::Rights::StandardUser : sim::Rights::Administrator);
    sim::Reset();
    EXPECT_EQ(sim::CurrentRights(), c.rights) << (c.value ? c.value : "(unset)");
  }
  if (was) setenv("SIM_RIGHTS", saved.c_str(), 1);
  else unsetenv("SIM_RIGHTS");
  sim::Reset();
}

std::string TokenSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "(no token)";
  BYTE info[128];
  DWORD needed = 0;
  std::string text = "(no user)";
  if (GetTokenInformation(token, TokenUser, info, sizeof info, &needed)) {
    LPSTR s = nullptr;
    if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(info)->User.Sid, &s)) {
      text = s;
      LocalFree(s);
    }
  }
  CloseHandle(token);
  return text;
}

HANDLE MutexFromSddl(const std::string& sddl, const char* name) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return nullptr;
  SECURITY_ATTRIBUTES sa = {sizeof sa, descriptor, FALSE};
  HANDLE h = CreateMutexA(&sa, FALSE, name);
  LocalFree(descriptor);
  return h;
}

// Each process runs as its user, whose token gives its SID; a named mutex
// opens for the users its access list grants (by default its creator's, or
// every elevated process's where its creator was elevated), and names
// without "Global\" are each session's own.
TEST(SimUsers, AMutexOpensForTheUsersItsListGrantsAndNamesAreTheSessionsOwn) {
  const std::string alice = sim::users::SidOf("alice");
  struct Seen {
    std::string sid;
    DWORD by_default = 0, by_list = 0, in_session = 0;
  } bob_seen, alice2_seen;
  sim::proc::RunTogether({
      [&] {
        sim::users::RunAs("alice");
        HANDLE plain = CreateMutexA(nullptr, FALSE, "Global\\plain");
        HANDLE listed = MutexFromSddl("D:P(A;;GA;;;" + alice + ")", "Global\\listed");
        HANDLE local = CreateMutexA(nullptr, FALSE, "local");
        Sleep(100);  // the others look meanwhile
        for (HANDLE h : {plain, listed, local}) CloseHandle(h);
      },
      [&] {
        sim::users::RunAs("bob");
        Sleep(10);
        bob_seen.sid = TokenSid();
        HANDLE h = CreateMutexA(nullptr, FALSE, "Global\\plain");
        bob_seen.by_default = h ? ERROR_SUCCESS : GetLastError();
        if (h) CloseHandle(h);
        h = CreateMutexA(nullptr, FALSE, "Global\\listed");
        bob_seen.by_list = h ? ERROR_SUCCESS : GetLastError();
        if (h) CloseHandle(h);
      },
      [&] {
        sim::users::RunAs("alice");
        sim::users::SetSession(2);
        Sleep(20);
        alice2_seen.sid = TokenSid();
        HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, "Global\\listed");
        alice2_seen.by_list = h ? ERROR_SUCCESS : GetLastError();
        if (h) CloseHandle(h);
        h = CreateMutexA(nullptr, FALSE, "Global\\plain");
        alice2_seen.by_default = h ? GetLastError() : 0;
        if (h) CloseHandle(h);
        h = CreateMutexA(nullptr, FALSE, "local");
        alice2_seen.in_session = h ? GetLastError() : 0;
        if (h) CloseHandle(h);
      },
  });
  EXPECT_EQ(bob_seen.sid, sim::users::SidOf("bob"));
  EXPECT_NE(bob_seen.sid, alice);
  // Alice's default list names the administrators when she is elevated: bob,
  // elevated too, is one of them.
  EXPECT_EQ(bob_seen.by_default, static_cast<DWORD>(sim::Elevated() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED));
  EXPECT_EQ(bob_seen.by_list, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(alice2_seen.sid, alice);
  EXPECT_EQ(alice2_seen.by_list, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(alice2_seen.by_default, static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the machine's namespace";
  EXPECT_EQ(alice2_seen.in_session, static_cast<DWORD>(ERROR_SUCCESS)) << "another session's name is another object";
  EXPECT_EQ(sim::Leaks(), "");
}

// HKEY_CURRENT_USER and the profile are each user's own: what one user's
// process writes there, another user's never sees; the same user's other
// process does.
TEST(SimUsers, EachUserHasACurrentUserKeyAndAProfileOfTheirOwn) {
  struct Seen {
    std::string value, entry;
  } bob, alice2;
  auto look = [](Seen* seen) {
    char text[64] = {0};
    DWORD size = sizeof text;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Own", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
      if (RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS)
        seen->value = text;
      RegCloseKey(key);
    }
    GetProfileStringA("windows", "device", "", text, sizeof text);
    seen->entry = text;
  };
  sim::proc::RunTogether({
      [&] {
        sim::users::RunAs("alice");
        sim::reg::SetText(HKEY_CURRENT_USER, "Software\\Own", "v", "alice's");
        WriteProfileStringA("windows", "device", "Alice,winspool,LPT1:");
        Sleep(100);
      },
      [&] {
        sim::users::RunAs("bob");
        Sleep(10);
        look(&bob);
      },
      [&] {
        sim::users::RunAs("alice");
        Sleep(20);
        look(&alice2);
      },
  });
  EXPECT_EQ(bob.value, "");
  EXPECT_EQ(bob.entry, "");
  EXPECT_EQ(alice2.value, "alice's");
  EXPECT_EQ(alice2.entry, "Alice,winspool,LPT1:");
}

// What an elevated process makes without a descriptor names the
// administrators: the same user's process without elevation is refused it,
// and gets in where the maker's list names the user.
TEST(SimUsers, AnElevatedMakersDefaultListKeepsOutTheSameUserWithoutElevation) {
  const std::string me = sim::users::CurrentSid();
  DWORD by_default = 0, by_list = 0;
  sim::proc::RunTogether({
      [&] {
        sim::users::RunWithRights(sim::Rights::Administrator);
        HANDLE plain = CreateMutexA(nullptr, FALSE, "Global\\elevated plain");
        HANDLE listed = MutexFromSddl("D:(A;;GA;;;" + me + ")", "Global\\elevated listed");
        Sleep(100);
        CloseHandle(plain);
        CloseHandle(listed);
      },
      [&] {
        sim::users::RunWithRights(sim::Rights::StandardUser);
        Sleep(10);
        HANDLE h = CreateMutexA(nullptr, FALSE, "Global\\elevated plain");
        by_default = h ? ERROR_SUCCESS : GetLastError();
        if (h) CloseHandle(h);
        h = CreateMutexA(nullptr, FALSE, "Global\\elevated listed");
        by_list = h ? ERROR_SUCCESS : GetLastError();
        if (h) CloseHandle(h);
      },
  });
  EXPECT_EQ(by_default, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(by_list, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(sim::Leaks(), "");
}

// A descriptor's entries in order: a deny before an allow wins; a group
// (everyone) grants as a user does; the administrators only to an elevated
// process.
TEST(SimUsers, AnAccessListsEntriesDecideInOrder) {
  const std::string me = sim::users::CurrentSid();
  struct Case {
    std::string sddl;
    bool opens_as_admin, opens_as_user;
  } cases[] = {
      {"D:(D;;GA;;;" + me + ")(A;;GA;;;WD)", false, false},
      {"D:(A;;GA;;;WD)(D;;GA;;;" + me + ")", true, true},
      {"D:(A;;GA;;;BA)", true, false},
      {"D:(A;;GR;;;" + me + ")", false, false},
      {"D:NO_ACCESS_CONTROL", true, true},
      {"O:BAG:SYD:(A;;0x1F0001;;;" + me + ")", true, true},
  };
  for (const Case& c : cases) {
    for (sim::Rights rights : {sim::Rights::Administrator, sim::Rights::StandardUser}) {
      sim::Reset();
      sim::SetRights(rights);
      sim::proc::RunTogether({[&] {
                                HANDLE made = MutexFromSddl(c.sddl, "m");
                                ASSERT_NE(made, nullptr) << c.sddl;
                                Sleep(50);
                                CloseHandle(made);
                              },
                              [&] {
                                Sleep(10);
                                HANDLE again = CreateMutexA(nullptr, FALSE, "m");
                                const bool want = rights == sim::Rights::Administrator ? c.opens_as_admin
                                                                                       : c.opens_as_user;
                                EXPECT_EQ(again != nullptr, want) << c.sddl;
                                if (again) CloseHandle(again);
                              }});
    }
  }
}

// The 95/98 family has no security: tokens and descriptors are not there,
// and a mutex opens for everyone.
TEST(SimUsers, The9xFamilyHasNoSecurity) {
  sim::ole::SetPlatform(VER_PLATFORM_WIN32_WINDOWS);
  HANDLE token = nullptr;
  SetLastError(0);
  EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SetLastError(0);
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P", SDDL_REVISION_1, &descriptor, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
  sim::kernel::SetNamespacesSupported(false);
  sim::kernel::OwnedByOtherUser("lock");
  HANDLE h = CreateMutexA(nullptr, FALSE, "lock");
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(h);
}

}  // namespace
