/*
 * Takes one snapshot of a printer's queue and matches its jobs by the current user's name and by
 * the states that the printer's attributes make count as pending.
 */
#include "print_library/printers/job_watch.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/owners.h"
#include "print_library/printers/printers.h"

namespace {

DWORD PendingMask(DWORD attributes) {
  // The queued bit is tested first, so a printer with both bits set counts spooling jobs only.
  if (attributes & PRINTER_ATTRIBUTE_QUEUED) return JOB_STATUS_SPOOLING;
  if (attributes & PRINTER_ATTRIBUTE_DIRECT) return JOB_STATUS_PRINTING;
  return JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING;
}

}  // namespace

int UserJobPending(const std::string& printer_name) {
  // Only the 95/98 family watches jobs: its spooler is ANSI.
  UniquePrinter printer = OpenPrinterInCodePage(printer_name);
  if (!printer) return 0;
  UniqueGlobal info_block = FetchPrinterInfo2(printer.get());
  if (!info_block) return 0;
  const DWORD attributes = BlockAs<PRINTER_INFO_2A>(info_block)->Attributes;

  DWORD job_bytes = 0;
  DWORD count = 0;
  // Without a buffer this only asks for the size, so ERROR_INSUFFICIENT_BUFFER is the normal
  // answer when jobs exist.
  if (!EnumJobsA(printer.get(), 0, 0xFFFFFFFF, 1, nullptr, 0, &job_bytes, &count) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return 0;
  if (job_bytes == 0) return 0;  // an empty queue
  UniqueGlobal jobs_block = AllocZeroedBlock(job_bytes);
  if (!jobs_block) return 0;
  // A queue that has outgrown the block since then fails here and gives 0.
  if (!EnumJobsA(printer.get(), 0, 0xFFFFFFFF, 1, BlockAs<BYTE>(jobs_block), job_bytes, &job_bytes,
                 &count))
    return 0;
  printer.reset();

  // Without the user's name no job can be shown to be theirs.
  char user[257] = {0};
  DWORD user_size = 256;
  if (!GetUserNameA(user, &user_size)) return 0;
  user[256] = 0;

  const DWORD mask = PendingMask(attributes);
  // Each pUserName points into jobs_block, which must outlive the loop.
  const auto* jobs = BlockAs<JOB_INFO_1A>(jobs_block);
  bool found = false;
  for (DWORD i = 0; i < count; ++i)
    if (jobs[i].pUserName && EqualsIgnoringAsciiCase(jobs[i].pUserName, user) &&
        (jobs[i].Status & mask)) found = true;
  return found ? 1 : 0;
}
