// Whether the current user still has a job spooling or printing.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "korvel_fixture.h"
#include "platform/sim/control/all.h"
#include "print_library/printers/job_watch.h"

namespace {

// Checks what UserJobPending answers for a print queue: 1 while a job of the current user's is in
// a status that counts, 0 otherwise, and 0 too when a call it needs fails. The fixture makes Alice
// the user, and each test sets up one simulated printer, Office, fills its queue and then asks. A
// table covers the printer's attributes, job statuses and owner names; the single tests cover
// unknown printers, buffer sizes, held handles and failing calls. TearDown fails a test that
// leaves a simulated resource unreleased.
class KorvelJobs : public ::testing::Test {
 protected:
  void SetUp() override { sim::sys::SetUserName("Alice"); }
  void TearDown() override { EXPECT_EQ(sim::Leaks(), ""); }
  void Printer(DWORD attributes) {
    sim::spool::PrinterSpec wanted;
    wanted.name = "Office";
    wanted.attributes = attributes;
    sim::spool::AddPrinter(wanted);
  }
};

const DWORD kQueued = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL;
const DWORD kDirect = PRINTER_ATTRIBUTE_DIRECT | PRINTER_ATTRIBUTE_LOCAL;
const DWORD kBoth = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_DIRECT;
// Neither QUEUED nor DIRECT is set, so a spooling job and a printing one both count.
const DWORD kNeither = PRINTER_ATTRIBUTE_LOCAL;

struct Job {
  const char* owner;
  // JOB_STATUS_ bits, which may be combined.
  DWORD status;
};
// The printer's attributes, the jobs in its queue, and whether one of them is
// still the user's to wait for.
struct QueueCase {
  const char* what;
  DWORD attributes;
  std::vector<Job> jobs;
  int pending;
};
std::ostream& operator<<(std::ostream& out, const QueueCase& c) { return out << c.what; }
// One counting job is enough, wherever it stands in the queue. Which status counts depends on the
// attributes: spooling for queued, printing for direct, either for neither, and queued decides
// when both are set. Other bits do not cancel a match: PRINTING | PAUSED is 0x10 | 0x01 = 0x11 and
// still gives 1. Owners are compared whole and without regard to case, so ALICE matches while Alic
// and Alice2 do not.
const QueueCase kQueues[] = {
    {"empty queue", kQueued, {}, 0},
    {"spooling and paused", kQueued, {{"Alice", JOB_STATUS_SPOOLING}, {"Alice", JOB_STATUS_PAUSED}}, 1},
    {"only paused", kQueued, {{"Alice", JOB_STATUS_PAUSED}}, 0},
    {"queued: printing does not count", kQueued, {{"Alice", JOB_STATUS_PRINTING}}, 0},
    {"queued wins over direct", kBoth, {{"Alice", JOB_STATUS_PRINTING}}, 0},
    {"direct: printing counts", kDirect, {{"Alice", JOB_STATUS_PRINTING}}, 1},
    {"direct: spooling does not", kDirect, {{"Alice", JOB_STATUS_SPOOLING}}, 0},
    {"neither: spooling", kNeither, {{"Alice", JOB_STATUS_SPOOLING}}, 1},
    {"neither: printing", kNeither, {{"Alice", JOB_STATUS_PRINTING | JOB_STATUS_PAUSED}}, 1},
    {"neither: printed", kNeither, {{"Alice", JOB_STATUS_PRINTED}}, 0},
    {"owner case differs", kQueued, {{"ALICE", JOB_STATUS_SPOOLING}}, 1},
    {"other user", kQueued, {{"Bob", JOB_STATUS_SPOOLING}}, 0},
    {"prefix of the user", kQueued, {{"Alic", JOB_STATUS_SPOOLING}}, 0},
    {"longer name", kQueued, {{"Alice2", JOB_STATUS_SPOOLING}}, 0},
    {"other user first", kQueued, {{"Bob", JOB_STATUS_SPOOLING}, {"alice", JOB_STATUS_SPOOLING | JOB_STATUS_ERROR}}, 1},
    {"error only", kQueued, {{"Alice", JOB_STATUS_ERROR}}, 0},
};

class StatusMask : public KorvelJobs, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(StatusMask, ByAttributesAndOwner) {
  const QueueCase& c = GetParam();
  Printer(c.attributes);
  // Jobs go in by table order, which puts Bob's ahead of alice's in the "other user first" row.
  for (const Job& j : c.jobs) sim::spool::AddJob("Office", j.owner, j.status);
  EXPECT_EQ(UserJobPending("Office"), c.pending);
}

INSTANTIATE_TEST_SUITE_P(KorvelJobs, StatusMask, ::testing::ValuesIn(kQueues),
                         korvel_test::CaseName<QueueCase>);

// The default printer has a job of the user's: a name that opens no printer
// (or no name) reads no other queue, and answers without waiting.
TEST_F(KorvelJobs, UnopenablePrinterGivesZeroAtOnce) {
  Printer(PRINTER_ATTRIBUTE_QUEUED);
  sim::spool::AddJob("Office", "Alice", JOB_STATUS_SPOOLING);
  sim::profile::Set("windows", "device", "Office,winspool,LPT1:");
  // Shows that this queue does give 1, so the zeros below come from the names asked for.
  ASSERT_EQ(UserJobPending("Office"), 1);
  EXPECT_EQ(UserJobPending("Nowhere"), 0);
  EXPECT_EQ(UserJobPending(""), 0);
  EXPECT_EQ(sim::Now(), 0u);
}

// The user's job anywhere in a long queue counts: every job is read, after a
// first query made with no buffer to learn the size.
TEST_F(KorvelJobs, AllJobsAreAskedFor) {
  Printer(PRINTER_ATTRIBUTE_QUEUED);
  for (int i = 0; i < 40; ++i) sim::spool::AddJob("Office", "Bob", JOB_STATUS_SPOOLING);
  sim::spool::AddJob("Office", "Alice", JOB_STATUS_SPOOLING);
  // Drops the calls made while arranging, so that only those of UserJobPending are counted.
  sim::ClearCalls();
  EXPECT_EQ(UserJobPending("Office"), 1);
  auto details = sim::CallDetails("EnumJobsA");
  // One query for the size and one for the data, with 41 jobs queued. It must stop the test on
  // failure, since details[0] is read next.
  ASSERT_EQ(details.size(), 2u);
  EXPECT_NE(details[0].find(" size=0"), std::string::npos) << details[0];
}

TEST_F(KorvelJobs, NoPrinterIsHeldWhileTheUserIsAsked) {
  Printer(PRINTER_ATTRIBUTE_QUEUED);
  sim::spool::AddJob("Office", "Alice", JOB_STATUS_SPOOLING);
  // Stays -1 if the hook never runs, which fails the check for 0 below.
  int printers_held = -1;
  sim::sys::OnUserName([&] { printers_held = sim::Outstanding(sim::Res::Printer); });
  EXPECT_EQ(UserJobPending("Office"), 1);
  // The hook refers to a local variable, so it is removed before that goes out of scope.
  sim::sys::OnUserName(nullptr);
  EXPECT_EQ(printers_held, 0);
}

TEST_F(KorvelJobs, UnreadableUserNameMatchesNoJob) {
  Printer(PRINTER_ATTRIBUTE_QUEUED);
  sim::spool::AddJob("Office", "", JOB_STATUS_SPOOLING);
  sim::spool::AddJob("Office", "Alice", JOB_STATUS_SPOOLING);
  sim::sys::FailUserName(ERROR_ACCESS_DENIED);
  EXPECT_EQ(UserJobPending("Office"), 0);
}

TEST_F(KorvelJobs, LongUserNameFitsItsBuffer) {
  Printer(PRINTER_ATTRIBUTE_QUEUED);
  // 255 characters and the terminating null fill 256 bytes exactly.
  const std::string name(255, 'u');
  sim::sys::SetUserName(name);
  sim::spool::AddJob("Office", name, JOB_STATUS_SPOOLING);
  EXPECT_EQ(UserJobPending("Office"), 1);
  sim::sys::SetUserName(std::string(300, 'u'));  // too long for 256 bytes: no name, no match
  sim::spool::ClearJobs("Office");
  // The owner equals the user's full name, so the 0 comes from the name not fitting and not from a
  // mismatch.
  sim::spool::AddJob("Office", std::string(300, 'u'), JOB_STATUS_SPOOLING);
  EXPECT_EQ(UserJobPending("Office"), 0);
}

TEST_F(KorvelJobs, FailingAtEachCallGivesZeroAndReleasesAll) {
  int result = -1;
  korvel_test::ForEachInjectedFailure(
      [this] {
        // SetUp runs once per test, so the state is arranged again here for each injected failure.
        ResetProcessState();
        sim::sys::SetUserName("Alice");
        Printer(PRINTER_ATTRIBUTE_QUEUED);
        sim::spool::AddJob("Office", "Alice", JOB_STATUS_SPOOLING);
      },
      [&] { result = UserJobPending("Office"); },
      [&](const korvel_test::InjectedCall&) {
        // The same queue gives 1 when nothing fails.
        EXPECT_EQ(result, 0);
        // Checked after each failure, so a leak is tied to the call that failed.
        EXPECT_EQ(sim::Leaks(), "");
      });
}

}  // namespace
