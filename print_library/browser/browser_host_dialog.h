// The modal dialog in which one print or preview request meets the browser:
// it hosts the browser control off the screen, loads the page and, when the
// top-level document is complete, issues the browser's print or preview
// command. On the Windows 95/98 family a print then waits, polling the print
// queue once a second, until the user's job has left it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/owners.h"
#include "platform/win.h"
#include "print_library/frame/host_dialog.h"

// What the dialog does when the page is complete: show the preview, print
// silently (`copies` times), or print through the browser's print dialog.
enum RequestMode : int32_t { NoRequestMode = -1, Preview = 0, PrintQuiet = 1, PrintPrompt = 2 };

constexpr int kBrowserHostDialogId = 14000;
constexpr int kBrowserWindowId = 999;
constexpr UINT_PTR JobWatchTimer = 1;
constexpr UINT kJobWatchPeriodMs = 1000;

// The browser control's class and interface identifiers.
extern const CLSID kWebBrowserClsid;
extern const IID kWebBrowser2Iid;

class BrowserHostDialog : public HostDialog {
 public:
  BrowserHostDialog();
  ~BrowserHostDialog() override;

  void SetRequestMode(RequestMode mode) { mode_ = mode; }
  void SetUrl(const std::string& url) { url_ = url; }
  void SetCopies(int32_t copies) { copies_ = copies; }
  // The printer whose queue the job watch looks at (the request's printer).
  void SetJobPrinter(const std::string& printer) { job_printer_ = printer; }

  RequestMode mode() const { return mode_; }
  bool preview_open() const { return preview_open_ != 0; }
  int32_t printed_copies() const { return printed_copies_; }
  IWebBrowser2* browser() const { return browser_.get(); }

 protected:
  bool OnCreate() override;
  BOOL OnInitDialog() override;
  void OnSize(int width, int height) override;
  void OnEnable(bool enabled) override;
  void OnActivate(bool active) override;
  void OnTimer(UINT_PTR id) override;
  bool OnSetCursor() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDocumentComplete(IDispatch* frame, VARIANT* url) override;

 private:
  void RunCommand(bool windows9x);
  // False when the watch's timer cannot be had (nothing else is started).
  bool StartJobWatch();
  void StopJobWatch();
  HRESULT Exec(OLECMDID command, OLECMDEXECOPT option, bool wait);

  // COM on the calling thread for the dialog's life; a host thread in the
  // multithreaded apartment keeps its apartment (nothing is uninitialised)
  // and gets no control (OnCreate).
  ComScope com_;
  UniqueCom<IWebBrowser2> browser_;  // the hosted control's browser interface: one reference
  RequestMode mode_ = NoRequestMode;
  int32_t preview_open_ = 0;
  int32_t copies_ = 1;
  int32_t printed_copies_ = 0;
  bool watching_ = false;  // the job watch's timer, capture and wait cursor are held
  std::string url_;
  std::string job_printer_;
};
