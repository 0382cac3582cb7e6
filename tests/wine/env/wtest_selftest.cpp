// Host program whose checks are made to fail, so the rig can show that a
// failing check is reported with its values and fails the program under Wine.
#include <string>

#include "tests/wine/harness/wtest.h"

TEST(passing_checks) {
    CHECK(1 + 1 == 2);
    CHECK_EQ(4, 2 + 2);
    CHECK_EQ(2, static_cast<unsigned long>(2));
    CHECK_STR("abc", std::string("ab") + "c");
}

TEST(number_mismatch) {
    CHECK_EQ(7, 6 + 2);
    CHECK_EQ(-1, 4294967295u);
}

TEST(text_mismatch) {
    const char* none = nullptr;
    CHECK_STR("tab\there", "tab here");
    CHECK_STR("", none);
}

TEST(require_leaves_the_test) {
    REQUIRE(false);
    CHECK_EQ(1, 2);  // not reached: no line for it may appear
}

TEST(exception_fails_the_test) { throw std::string("thrown"); }

WTEST_MAIN()
