// A user without administrator rights in the simulated registry: the
// machine's keys are read-only (whatever right of writing is asked, and
// however it is asked), the user's own are not; and the role a whole suite
// runs in comes from the environment.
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

}  // namespace
