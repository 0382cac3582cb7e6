#include "print_library/exports/print_exports.h"

#include "print_library/exports/export_texts.h"


#include "print_library/browser/browser_host_dialog.h"
#include "print_library/settings/browser_version.h"
#include "print_library/frame/apartment.h"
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
      : request_(ApplyPageSettings(settings, ProcessRequestContext(), pending)) {}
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

template <typename Char>
PageSettings BuildSettings(const Char* margins, const Char* header, const Char* footer,
                           const Char* paper_name, int orientation, std::string printer) {
  PageSettings s;
  s.margins = TrimText(ArgumentText(margins));
  s.header = TrimText(ArgumentText(header));
  s.footer = TrimText(ArgumentText(footer));
  s.paper_name = TrimText(ArgumentText(paper_name));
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
int RunList(const RequestStart& start, const std::string& url_list, RequestMode mode, int copies,
            const PageSettings& settings) {
  AppliedSettings applied(settings, start.pending);
  if (!applied.applied()) return 0;
  BrowserHostDialog dialog;
  SetUpDialog(&dialog, applied, mode);
  for (const std::string& page : SplitAddressList(url_list)) {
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
// (an overlap is refused before it touches anything); on a single-threaded
// thread (a caller in the multithreaded apartment waits for one of the
// library's own, asked before anything changes); one request of the user's
// at a time (waiting for another process's, messages pumped, then giving up
// having changed nothing); what an earlier request left in the journal put
// back; the version check, for previews the 5.5 gate, then the request itself.
enum class RequestKind { Print, Preview };

template <typename Run>
int Request(RequestKind kind, Run run) {
  return GuardedExport(0, [&] {
    RequestSlot slot;
    if (!slot.held()) return 0;
    // The lock is taken and let go on the thread that runs the request: a
    // mutex is its owning thread's.
    return RunInSingleThreadedApartment([&] {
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
  });
}

// The print exports' printer name: what their buffer of kPrinterNameBuffer
// holds of it, trimmed; a name with letters outside 7-bit ASCII is taken
// whole, as the previews take it.
template <typename Char>
std::string PrintPrinterNameOf(const Char* printer) {
  return TrimText(ArgumentText(printer, kPrinterNameBuffer - 1));
}

}  // namespace

RequestContext ProcessRequestContext() {
  RequestContext c;
  c.browser_version = BrowserVersion;
  c.remembered_margins = RememberedMargins;
  c.remembered_paper_code = RememberedDeviceSettings.paper_code;
  c.remembered_printer = RememberedPrinterName;
  return c;
}

std::string PrintPrinterName(const char* printer) { return PrintPrinterNameOf(printer); }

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

namespace {

// The four exports, once for both kinds of text.
template <typename Char>
int ExecPrint(const Char* url, int show_print_dialog, const Char* margins, const Char* header,
              const Char* footer, const Char* paper_name, int orientation, int copies,
              const Char* printer) {
  return Request(RequestKind::Print, [&](const RequestStart& start) {
    PageSettings settings =
        BuildSettings(margins, header, footer, paper_name, orientation, PrintPrinterNameOf(printer));
    return RunSinglePage(start, TrimText(ArgumentText(url)), PrintMode(show_print_dialog), copies, settings);
  });
}

template <typename Char>
int ExecPreview(const Char* url, const Char* margins, const Char* header, const Char* footer,
                const Char* paper_name, int orientation, const Char* printer) {
  return Request(RequestKind::Preview, [&](const RequestStart& start) {
    PageSettings settings = BuildSettings(margins, header, footer, paper_name, orientation,
                                          TrimText(ArgumentText(printer)));
    return RunSinglePage(start, TrimText(ArgumentText(url)), Preview, 1, settings);
  });
}

template <typename Char>
int ExecPrintList(const Char* url_list, int show_print_dialog, const Char* margins, const Char* header,
                  const Char* footer, const Char* paper_name, int orientation, int copies,
                  const Char* printer) {
  return Request(RequestKind::Print, [&](const RequestStart& start) {
    PageSettings settings =
        BuildSettings(margins, header, footer, paper_name, orientation, PrintPrinterNameOf(printer));
    return RunList(start, ArgumentText(url_list), PrintMode(show_print_dialog), copies, settings);
  });
}

template <typename Char>
int ExecPreviewList(const Char* url_list, const Char* margins, const Char* header, const Char* footer,
                    const Char* paper_name, int orientation, const Char* printer) {
  return Request(RequestKind::Preview, [&](const RequestStart& start) {
    PageSettings settings = BuildSettings(margins, header, footer, paper_name, orientation,
                                          TrimText(ArgumentText(printer)));
    return RunList(start, ArgumentText(url_list), Preview, 0, settings);
  });
}

}  // namespace

extern "C" {

int WINAPI KorvelExecWBPrint(LPCSTR url, int show_print_dialog, LPCSTR margins, LPCSTR header,
                             LPCSTR footer, LPCSTR paper_name, int orientation, int copies,
                             LPCSTR printer) {
  return ExecPrint(url, show_print_dialog, margins, header, footer, paper_name, orientation, copies, printer);
}

int WINAPI KorvelExecWBPrintW(LPCWSTR url, int show_print_dialog, LPCWSTR margins, LPCWSTR header,
                              LPCWSTR footer, LPCWSTR paper_name, int orientation, int copies,
                              LPCWSTR printer) {
  return ExecPrint(url, show_print_dialog, margins, header, footer, paper_name, orientation, copies, printer);
}

int WINAPI KorvelExecWBPreview(LPCSTR url, LPCSTR margins, LPCSTR header, LPCSTR footer,
                               LPCSTR paper_name, int orientation, LPCSTR printer) {
  return ExecPreview(url, margins, header, footer, paper_name, orientation, printer);
}

int WINAPI KorvelExecWBPreviewW(LPCWSTR url, LPCWSTR margins, LPCWSTR header, LPCWSTR footer,
                                LPCWSTR paper_name, int orientation, LPCWSTR printer) {
  return ExecPreview(url, margins, header, footer, paper_name, orientation, printer);
}

int WINAPI KorvelExecWBPrintList(LPCSTR url_list, int show_print_dialog, LPCSTR margins, LPCSTR header,
                                 LPCSTR footer, LPCSTR paper_name, int orientation, int copies,
                                 LPCSTR printer) {
  return ExecPrintList(url_list, show_print_dialog, margins, header, footer, paper_name, orientation, copies,
                       printer);
}

int WINAPI KorvelExecWBPrintListW(LPCWSTR url_list, int show_print_dialog, LPCWSTR margins,
                                  LPCWSTR header, LPCWSTR footer, LPCWSTR paper_name, int orientation,
                                  int copies, LPCWSTR printer) {
  return ExecPrintList(url_list, show_print_dialog, margins, header, footer, paper_name, orientation, copies,
                       printer);
}

int WINAPI KorvelExecWBPreviewList(LPCSTR url_list, LPCSTR margins, LPCSTR header, LPCSTR footer,
                                   LPCSTR paper_name, int orientation, LPCSTR printer) {
  return ExecPreviewList(url_list, margins, header, footer, paper_name, orientation, printer);
}

int WINAPI KorvelExecWBPreviewListW(LPCWSTR url_list, LPCWSTR margins, LPCWSTR header, LPCWSTR footer,
                                    LPCWSTR paper_name, int orientation, LPCWSTR printer) {
  return ExecPreviewList(url_list, margins, header, footer, paper_name, orientation, printer);
}

}  // extern "C"
