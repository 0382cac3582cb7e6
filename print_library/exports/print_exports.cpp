#include "print_library/exports/print_exports.h"

#include <cstring>

#include "print_library/browser/browser_host_dialog.h"
#include "print_library/settings/browser_version.h"
#include "print_library/frame/export_guard.h"
#include "print_library/base/message_box.h"
#include "print_library/base/text_args.h"
#include "print_library/settings/process_state.h"
#include "print_library/request/apply.h"
#include "print_library/request/recovery.h"
#include "print_library/request/lock.h"

const char kPreviewUpgradeMessage[] =
    "Please upgrade your IE version to 5.5 or above to do preview function.";

namespace {

constexpr size_t kPrinterNameBuffer = 2048;
// After a list's last page, a second before the settings go back, so that the
// browser's last print job has taken them (it reads them as it spools).
constexpr DWORD kListSettleMs = 1000;

// The settings applied for a request. Restore() puts them back once, where
// the request's steps call for it; a path that leaves before that restores
// on the way out. What cannot be put back stays in the journal for the next
// export call.
class AppliedSettings {
 public:
  AppliedSettings(const PageSettings& settings, const std::vector<SettingRecord>& pending)
      : request_(ApplyPageSettings(settings, pending)) {}
  ~AppliedSettings() {
    try {
      Restore();
    } catch (...) {
    }
  }
  AppliedSettings(const AppliedSettings&) = delete;
  AppliedSettings& operator=(const AppliedSettings&) = delete;

  void Restore() {
    if (restored_) return;
    restored_ = true;
    RestorePageSettings(request_);
  }
  // False: no journal could be made, and nothing was changed.
  bool applied() const { return request_.applied; }
  // The printer the request prints on.
  const std::string& printer() const { return request_.printer; }

 private:
  const AppliedRequest request_;
  bool restored_ = false;
};

// What a request starts from: the records earlier requests could not put back.
struct RequestStart {
  std::vector<SettingRecord> pending;
};

PageSettings BuildSettings(const char* margins, const char* header, const char* footer,
                           const char* paper_name, int orientation, std::string printer) {
  PageSettings s;
  s.margins = TrimmedArg(margins);
  s.header = TrimmedArg(header);
  s.footer = TrimmedArg(footer);
  s.paper_name = TrimmedArg(paper_name);
  s.orientation = orientation;
  s.printer = std::move(printer);
  return s;
}

RequestMode PrintMode(int show_print_dialog) {
  return show_print_dialog == 0 ? PrintQuiet : PrintPrompt;
}

// The request's dialog: its mode, and the request's printer for its job watch.
void SetUpDialog(BrowserHostDialog* dialog, const AppliedSettings& applied, RequestMode mode) {
  dialog->SetJobPrinter(applied.printer());
  dialog->SetRequestMode(mode);
}

// The single-page request after the version checks: apply, run the dialog,
// restore, then destroy the dialog.
int RunSinglePage(const RequestStart& start, const std::string& url, RequestMode mode, int copies,
                  const PageSettings& settings) {
  AppliedSettings applied(settings, start.pending);
  if (!applied.applied()) return 0;
  BrowserHostDialog dialog;
  SetUpDialog(&dialog, applied, mode);
  dialog.SetUrl(url);
  if (mode != Preview) dialog.SetCopies(copies);
  const INT_PTR result = dialog.DoModal();
  applied.Restore();
  return result == IDOK ? 1 : 0;
}

// The list request after the version checks: one dialog object for every
// page, destroyed after the restore.
int RunList(const RequestStart& start, const char* url_list, RequestMode mode, int copies,
            const PageSettings& settings) {
  AppliedSettings applied(settings, start.pending);
  if (!applied.applied()) return 0;
  BrowserHostDialog dialog;
  SetUpDialog(&dialog, applied, mode);
  for (const std::string& page : SplitAddressList(ArgText(url_list))) {
    dialog.SetUrl(page);
    if (mode != Preview) dialog.SetCopies(copies);
    dialog.DoModal();
  }
  Sleep(kListSettleMs);
  applied.Restore();
  return 1;
}

bool PreviewAllowed() {
  if (BrowserVersion < 5.5) {
    LibraryMessageBox(kPreviewUpgradeMessage, MB_OK);
    return false;
  }
  return true;
}

// The shape every request shares: one request at a time in the process
// (an overlap is refused before it touches anything) and on the machine
// (waiting for another process's request, messages pumped, then giving up
// having changed nothing); what an earlier request left in the journal put
// back; the version check, for previews the 5.5 gate, then the request itself.
enum class RequestKind { Print, Preview };

template <typename Run>
int Request(RequestKind kind, Run run) {
  return GuardedExport(0, [&] {
    RequestSlot slot;
    if (!slot.held()) return 0;
    RequestLock lock = RequestLock::Acquire(kRequestLockWaitMs);
    if (!lock.held()) return 0;
    // What an earlier request left is put back first. A record that cannot
    // be put back now holds back only its own setting (this request takes the
    // user's value from it); a journal that cannot be read now hides former
    // values that would be lost: nothing changes until it can be read.
    RequestStart start;
    if (RecoverJournal(&start.pending) == JournalState::Unreadable) return 0;
    if (!CheckBrowserVersion()) return 0;
    if (kind == RequestKind::Preview && !PreviewAllowed()) return 0;
    return run(start);
  });
}

}  // namespace

std::string PrintPrinterName(const char* printer) {
  char buffer[kPrinterNameBuffer] = {};
  if (printer) {
    // Longer names are shortened to what the buffer holds.
    size_t n = strnlen(printer, kPrinterNameBuffer - 1);
    std::memcpy(buffer, printer, n);
  }
  for (char& c : buffer)
    if (static_cast<unsigned char>(c) >= 0x80) c = 0;
  return TrimText(buffer);
}

std::vector<std::string> SplitAddressList(const std::string& list) {
  std::vector<std::string> pages;
  std::string page;
  for (char c : list) {
    if (c == ' ' || c == ';') {
      if (!page.empty()) pages.push_back(page);
      page.clear();
    } else {
      page += c;
    }
  }
  if (!page.empty()) pages.push_back(page);
  return pages;
}

extern "C" {

int WINAPI KorvelExecWBPrint(const char* url, int show_print_dialog, const char* margins,
                             const char* header, const char* footer, const char* paper_name,
                             int orientation, int copies, const char* printer) {
  return Request(RequestKind::Print, [&](const RequestStart& start) {
    PageSettings settings =
        BuildSettings(margins, header, footer, paper_name, orientation, PrintPrinterName(printer));
    return RunSinglePage(start, TrimmedArg(url), PrintMode(show_print_dialog), copies, settings);
  });
}

int WINAPI KorvelExecWBPreview(const char* url, const char* margins, const char* header,
                               const char* footer, const char* paper_name, int orientation,
                               const char* printer) {
  return Request(RequestKind::Preview, [&](const RequestStart& start) {
    PageSettings settings =
        BuildSettings(margins, header, footer, paper_name, orientation, TrimmedArg(printer));
    return RunSinglePage(start, TrimmedArg(url), Preview, 1, settings);
  });
}

int WINAPI KorvelExecWBPrintList(const char* url_list, int show_print_dialog,
                                 const char* margins, const char* header, const char* footer,
                                 const char* paper_name, int orientation, int copies,
                                 const char* printer) {
  return Request(RequestKind::Print, [&](const RequestStart& start) {
    PageSettings settings =
        BuildSettings(margins, header, footer, paper_name, orientation, PrintPrinterName(printer));
    return RunList(start, url_list, PrintMode(show_print_dialog), copies, settings);
  });
}

int WINAPI KorvelExecWBPreviewList(const char* url_list, const char* margins,
                                   const char* header, const char* footer,
                                   const char* paper_name, int orientation,
                                   const char* printer) {
  return Request(RequestKind::Preview, [&](const RequestStart& start) {
    PageSettings settings =
        BuildSettings(margins, header, footer, paper_name, orientation, TrimmedArg(printer));
    return RunList(start, url_list, Preview, 0, settings);
  });
}

}  // extern "C"
