// The common dialogs as the suite relies on them: the print dialog's default
// request without a dialog, and the page-setup dialog owned by its caller's
// window, answered with OK or Cancel.
#include <cstring>
#include <string>

#include "tests/contract/contract.h"

// The default request takes only a record without blocks.
CONTRACT(comdlg_default_request_refuses_a_record_holding_blocks) {
  PRINTDLGA pd = contract::PrintRequest(PD_RETURNDEFAULT);
  REQUIRE(PrintDlgA(&pd));
  REQUIRE(pd.hDevMode != nullptr);
  HGLOBAL devmode = pd.hDevMode, devnames = pd.hDevNames;
  pd.hDevNames = nullptr;
  CHECK(!PrintDlgA(&pd));
  CHECK_EQ(static_cast<DWORD>(PDERR_RETDEFFAILURE), CommDlgExtendedError());
  CHECK(pd.hDevMode == devmode);
  GlobalFree(devmode);
  GlobalFree(devnames);
}

// The page-setup dialog disables its owner while it is up; OK gives back
// the margins as shown and the default printer's blocks; Cancel gives
// FALSE and clears the error an earlier dialog left.
CONTRACT(comdlg_page_setup_dialog_is_owned_and_answered) {
  HWND owner = rig::NewTopLevelWindow();
  REQUIRE(owner != nullptr);
  for (bool ok : {true, false}) {
    wtest::Note(ok ? "OK" : "Cancel");
    PRINTDLGA failing = contract::PrintRequest(PD_RETURNDEFAULT);
    failing.hDevNames = GlobalAlloc(GMEM_MOVEABLE, 16);
    CHECK(!PrintDlgA(&failing));
    GlobalFree(failing.hDevNames);
    PAGESETUPDLGA psd;
    std::memset(&psd, 0, sizeof psd);
    psd.lStructSize = sizeof psd;
    psd.hwndOwner = owner;
    psd.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES;
    psd.rtMargin = RECT{500, 750, 500, 1000};
    std::string caption;
    bool owner_enabled = true;
    HWND last_popup = nullptr, dialog = nullptr;
    rig::AnswerPageSetup(owner, ok, [&](HWND up, const std::string& text) {
      dialog = up;
      caption = text;
      owner_enabled = IsWindowEnabled(owner) != FALSE;
      last_popup = GetLastActivePopup(owner);
    });
    const BOOL result = PageSetupDlgA(&psd);
    CHECK_EQ(ok ? TRUE : FALSE, result);
    // After a success the error is undefined; after a cancel it is 0.
    if (!ok)
      CHECK_EQ(WINDOWS_OR_WINE(static_cast<DWORD>(0), static_cast<DWORD>(PDERR_RETDEFFAILURE),
                               "Wine's page-setup dialog leaves the error of an earlier common dialog"),
               CommDlgExtendedError());
    CHECK_STR(WINDOWS_OR_WINE("Page Setup", "Setup Page", "Wine's page-setup dialog has a caption of its own"),
              caption);
    CHECK(!owner_enabled);
    CHECK(dialog != nullptr && last_popup == dialog);
    CHECK(IsWindowEnabled(owner));
    if (!ok) continue;
    CHECK_EQ(500, psd.rtMargin.left);
    CHECK_EQ(750, psd.rtMargin.top);
    CHECK_EQ(500, psd.rtMargin.right);
    CHECK_EQ(1000, psd.rtMargin.bottom);
    REQUIRE(psd.hDevNames != nullptr);
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(psd.hDevNames));
    REQUIRE(names != nullptr);
    CHECK_STR(rig::PrinterA(), reinterpret_cast<const char*>(names) + names->wDeviceOffset);
    GlobalUnlock(psd.hDevNames);
    CHECK(psd.hDevMode != nullptr);
    GlobalFree(psd.hDevMode);
    GlobalFree(psd.hDevNames);
  }
}

// The wide page-setup dialog's blocks: device names at offsets counted in
// WCHARs, and a device mode of the wide layout.
CONTRACT(comdlg_page_setup_dialog_gives_wide_blocks) {
  HWND owner = rig::NewTopLevelWindow();
  REQUIRE(owner != nullptr);
  PAGESETUPDLGW psd;
  std::memset(&psd, 0, sizeof psd);
  psd.lStructSize = sizeof psd;
  psd.hwndOwner = owner;
  psd.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES;
  psd.rtMargin = RECT{500, 750, 500, 1000};
  rig::AnswerPageSetup(owner, true, [](HWND, const std::string&) {});
  REQUIRE(PageSetupDlgW(&psd));
  REQUIRE(psd.hDevNames != nullptr);
  REQUIRE(psd.hDevMode != nullptr);
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(psd.hDevNames));
  REQUIRE(names != nullptr);
  CHECK_STR(rig::PrinterA(), contract::Utf8(reinterpret_cast<const WCHAR*>(names) + names->wDeviceOffset));
  GlobalUnlock(psd.hDevNames);
  const auto* dm = static_cast<const DEVMODEW*>(GlobalLock(psd.hDevMode));
  REQUIRE(dm != nullptr);
  CHECK_EQ(static_cast<WORD>(sizeof(DEVMODEW)), dm->dmSize);
  CHECK(GlobalSize(psd.hDevMode) >= static_cast<SIZE_T>(dm->dmSize) + dm->dmDriverExtra);
  CHECK_STR(rig::PrinterA(), contract::Utf8(dm->dmDeviceName));
  GlobalUnlock(psd.hDevMode);
  GlobalFree(psd.hDevMode);
  GlobalFree(psd.hDevNames);
}
