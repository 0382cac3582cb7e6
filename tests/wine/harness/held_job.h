// A job of the current user held in a printer's queue, for tests of code that
// reads the queue: a document started through the spooler and not ended
// (StartDocPrinterA with no data). When it goes the document is ended with
// nothing in it, so nothing is printed, and its printer handle is closed.
//
//   wtest::JobQueueAsWindows queue(GetModuleHandleA(nullptr));  // the module that reads the queue
//   wtest::HeldJob job(wtest::PrinterA());
//   ... the job is in A's queue ...
//   job.End();                                                  // and now it is gone
//
// Wine's EnumJobsA is a stub (it fails, sets no error and lists no job), and
// the records of Wine's own queue carry neither owner nor status.
// JobQueueAsWindows points a module's EnumJobsA at the answer Windows gives:
// the spooler's own where it has one; else the held jobs that the spooler
// still has in that printer's queue (its GetJobA finds them), each owned by
// the user who started it and spooling, as a document in progress is on
// Windows.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/wine/harness/import_patch.h"

namespace wtest {

namespace held_job_detail {

inline std::vector<DWORD>& HeldIds() {
  static std::vector<DWORD> ids;
  return ids;
}

using EnumJobsFn = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);

inline EnumJobsFn& Original() {
  static EnumJobsFn original = nullptr;
  return original;
}

// A job's texts as the spooler's record has them.
struct JobTexts {
  DWORD id = 0;
  std::string printer, machine, user, document, datatype;
};

inline std::string Copy(const char* text) { return text ? text : ""; }

// The held jobs the spooler still has in `printer`'s queue, in the order they
// were started.
inline std::vector<JobTexts> HeldJobsOf(HANDLE printer) {
  std::vector<JobTexts> jobs;
  char user[257] = {0};
  DWORD user_size = 256;
  if (!GetUserNameA(user, &user_size)) user[0] = 0;
  for (DWORD id : HeldIds()) {
    DWORD needed = 0;
    GetJobA(printer, id, 1, nullptr, 0, &needed);
    if (needed == 0) continue;
    std::vector<BYTE> record(needed);
    if (!GetJobA(printer, id, 1, record.data(), needed, &needed)) continue;
    const auto* info = reinterpret_cast<const JOB_INFO_1A*>(record.data());
    JobTexts job;
    job.id = info->JobId;
    job.printer = Copy(info->pPrinterName);
    job.machine = Copy(info->pMachineName);
    job.user = info->pUserName && *info->pUserName ? info->pUserName : user;
    job.document = Copy(info->pDocument);
    job.datatype = Copy(info->pDatatype);
    jobs.push_back(job);
  }
  return jobs;
}

inline size_t TextBytes(const JobTexts& j) {
  return j.printer.size() + j.machine.size() + j.user.size() + j.document.size() + j.datatype.size() + 5;
}

// EnumJobsA at level 1 over the held jobs, with Windows' sizes and results:
// an empty queue succeeds with nothing needed; a buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER and the size needed; the texts follow the records.
inline BOOL ListHeldJobs(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
                         LPDWORD needed, LPDWORD returned) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<JobTexts> all = HeldJobsOf(printer);
  std::vector<JobTexts> jobs;
  for (DWORD i = first; i < all.size() && i - first < count; ++i) jobs.push_back(all[i]);
  size_t total = jobs.size() * sizeof(JOB_INFO_1A);
  for (const JobTexts& j : jobs) total += TextBytes(j);
  if (needed) *needed = static_cast<DWORD>(total);
  if (returned) *returned = 0;
  if (total > size || (total > 0 && !buffer)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (total == 0) return TRUE;
  std::memset(buffer, 0, total);
  auto* records = reinterpret_cast<JOB_INFO_1A*>(buffer);
  char* text = reinterpret_cast<char*>(buffer + jobs.size() * sizeof(JOB_INFO_1A));
  auto put = [&text](const std::string& s) {
    char* at = text;
    std::memcpy(at, s.c_str(), s.size() + 1);
    text += s.size() + 1;
    return at;
  };
  for (size_t i = 0; i < jobs.size(); ++i) {
    JOB_INFO_1A& r = records[i];
    r.JobId = jobs[i].id;
    r.pPrinterName = put(jobs[i].printer);
    r.pMachineName = put(jobs[i].machine);
    r.pUserName = put(jobs[i].user);
    r.pDocument = put(jobs[i].document);
    r.pDatatype = put(jobs[i].datatype);
    r.Status = JOB_STATUS_SPOOLING;
    r.Position = static_cast<DWORD>(first + i + 1);
  }
  if (returned) *returned = static_cast<DWORD>(jobs.size());
  return TRUE;
}

inline BOOL WINAPI EnumJobsAsWindows(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer,
                                     DWORD size, LPDWORD needed, LPDWORD returned) {
  // The spooler's own answer, unless it is the stub's: a failure that sets no
  // error and needs nothing.
  const DWORD kUntouched = 0x5EED0B5;
  DWORD real_needed = 0, real_returned = 0;
  SetLastError(kUntouched);
  const BOOL ok = Original()(printer, first, count, level, buffer, size, &real_needed, &real_returned);
  const DWORD error = GetLastError();
  if (ok || error != kUntouched || real_needed != 0) {
    if (needed) *needed = real_needed;
    if (returned) *returned = real_returned;
    SetLastError(error);
    return ok;
  }
  SetLastError(0);
  return ListHeldJobs(printer, first, count, level, buffer, size, needed, returned);
}

}  // namespace held_job_detail

// While it lives, `module`'s EnumJobsA gives Windows' answer (see above).
class JobQueueAsWindows {
 public:
  explicit JobQueueAsWindows(HMODULE module)
      : patch_(module, "winspool.drv", "EnumJobsA",
               reinterpret_cast<const void*>(&held_job_detail::EnumJobsAsWindows)) {
    if (patch_.ok())
      held_job_detail::Original() = reinterpret_cast<held_job_detail::EnumJobsFn>(patch_.original());
  }
  bool ok() const { return patch_.ok(); }

 private:
  ImportPatch patch_;
};

class HeldJob {
 public:
  explicit HeldJob(const std::string& printer, const char* title = "Held job") {
    if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &printer_, nullptr)) {
      printer_ = nullptr;
      return;
    }
    DOC_INFO_1A doc = {const_cast<char*>(title), nullptr, const_cast<char*>("RAW")};
    id_ = StartDocPrinterA(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    if (id_ != 0) held_job_detail::HeldIds().push_back(id_);
  }
  ~HeldJob() { End(); }
  HeldJob(const HeldJob&) = delete;
  HeldJob& operator=(const HeldJob&) = delete;

  bool held() const { return id_ != 0; }
  DWORD id() const { return id_; }

  // Ends the document with nothing in it (the job leaves the queue) and
  // closes the printer.
  void End() {
    if (id_ != 0) {
      EndDocPrinter(printer_);
      std::vector<DWORD>& ids = held_job_detail::HeldIds();
      ids.erase(std::remove(ids.begin(), ids.end(), id_), ids.end());
      id_ = 0;
    }
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
  }

 private:
  HANDLE printer_ = nullptr;
  DWORD id_ = 0;
};

}  // namespace wtest
