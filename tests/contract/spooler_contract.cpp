// The print spooler as the suite relies on it: opening printers by name, the
// level-2 information and its size query, a driver's device mode (size,
// output, merge of flagged members), defaults kept by SetPrinterA, the job
// queue.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "tests/contract/contract.h"

namespace {

const char kWineJobs[] = "Wine's EnumJobsA is a stub: it fails, sets no error and gives no jobs";

HANDLE OpenByName(const std::string& name) {
  HANDLE h = nullptr;
  return OpenPrinterA(const_cast<LPSTR>(name.c_str()), &h, nullptr) ? h : nullptr;
}

// The level-2 information, read the way the library reads it.
std::vector<BYTE> Info2(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (!needed || !GetPrinterA(printer, 2, info.data(), needed, &needed)) info.clear();
  return info;
}

std::vector<BYTE> DriverDevMode(HANDLE printer, const std::string& name) {
  LONG size = DocumentPropertiesA(nullptr, printer, const_cast<LPSTR>(name.c_str()), nullptr, nullptr, 0);
  std::vector<BYTE> dm(size > 0 ? size : 0);
  if (size <= 0 || DocumentPropertiesA(nullptr, printer, const_cast<LPSTR>(name.c_str()),
                                       reinterpret_cast<DEVMODEA*>(dm.data()), nullptr, DM_OUT_BUFFER) != IDOK)
    dm.clear();
  return dm;
}

const DEVMODEA* AsDevMode(const std::vector<BYTE>& bytes) {
  return bytes.size() >= sizeof(DEVMODEA) ? reinterpret_cast<const DEVMODEA*>(bytes.data()) : nullptr;
}

// The public part of the device mode the level-2 information carries, or
// nothing.
std::vector<BYTE> KeptDevMode(HANDLE printer) {
  std::vector<BYTE> info = Info2(printer);
  const DEVMODEA* kept = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2A*>(info.data())->pDevMode;
  if (!kept) return std::vector<BYTE>();
  const BYTE* start = reinterpret_cast<const BYTE*>(kept);
  return std::vector<BYTE>(start, start + sizeof(DEVMODEA));
}

// Sets the printer's default orientation and paper as the library does:
// merged by the driver, then kept with SetPrinterA.
bool SetDefaults(const std::string& name, short orientation, short paper) {
  HANDLE h = OpenByName(name);
  if (!h) return false;
  std::vector<BYTE> info = Info2(h);
  std::vector<BYTE> dm = DriverDevMode(h, name);
  bool ok = !info.empty() && !dm.empty();
  if (ok) {
    auto* mode = reinterpret_cast<DEVMODEA*>(dm.data());
    mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    mode->dmOrientation = orientation;
    mode->dmPaperSize = paper;
    ok = DocumentPropertiesA(nullptr, h, const_cast<LPSTR>(name.c_str()), mode, mode,
                             DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK;
    auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
    pi->pDevMode = mode;
    pi->pSecurityDescriptor = nullptr;
    ok = ok && SetPrinterA(h, 2, info.data(), 0);
  }
  ClosePrinter(h);
  return ok;
}

}  // namespace

// A name no printer has is refused with the invalid-name error; an empty
// name opens nothing either.
CONTRACT(spooler_open_of_a_missing_or_empty_name_fails) {
  HANDLE h = nullptr;
  SetLastError(contract::kMarker);
  CHECK(!OpenPrinterA(const_cast<LPSTR>("No Such Printer 4711"), &h, nullptr));
  CHECK_EQ(ERROR_INVALID_PRINTER_NAME, GetLastError());
  CHECK(!OpenPrinterA(const_cast<LPSTR>(""), &h, nullptr));
}

// The size query fails for want of a buffer and gives the size; one byte
// less is still too small; the record's texts lie in the caller's buffer.
CONTRACT(spooler_printer_information_size_query_and_small_buffer) {
  HANDLE h = OpenByName(rig::PrinterA());
  REQUIRE(h != nullptr);
  DWORD needed = 0;
  SetLastError(contract::kMarker);
  CHECK(!GetPrinterA(h, 2, nullptr, 0, &needed));
  CHECK_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  CHECK(needed > sizeof(PRINTER_INFO_2A));
  std::vector<BYTE> buffer(needed + 16, 0);
  DWORD again = 0;
  SetLastError(contract::kMarker);
  CHECK(!GetPrinterA(h, 2, buffer.data(), needed - 1, &again));
  CHECK_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  CHECK_EQ(needed, again);
  REQUIRE(GetPrinterA(h, 2, buffer.data(), needed, &again));
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  auto inside = [&](const void* p) {
    return p >= buffer.data() && p < buffer.data() + needed;
  };
  REQUIRE(info->pPrinterName && inside(info->pPrinterName));
  CHECK_STR(rig::PrinterA(), info->pPrinterName);
  CHECK(info->pDriverName && inside(info->pDriverName) && info->pDriverName[0]);
  CHECK(info->pPortName && inside(info->pPortName) && info->pPortName[0]);
  REQUIRE(info->pDevMode && inside(info->pDevMode));
  CHECK_EQ(0, std::strncmp(reinterpret_cast<const char*>(info->pDevMode->dmDeviceName),
                           rig::PrinterA().c_str(), CCHDEVICENAME - 1));
  wtest::Note(std::string("driver ") + info->pDriverName + ", port " + info->pPortName + ", attributes " +
              std::to_string(info->Attributes));
  CHECK(ClosePrinter(h));
}

// Mode 0 gives the size of the driver's device mode, the public part and the
// driver's own bytes; the output is the printer's current device mode.
CONTRACT(spooler_document_properties_size_and_output) {
  HANDLE h = OpenByName(rig::PrinterA());
  REQUIRE(h != nullptr);
  const LONG size =
      DocumentPropertiesA(nullptr, h, const_cast<LPSTR>(rig::PrinterA().c_str()), nullptr, nullptr, 0);
  CHECK(size >= static_cast<LONG>(sizeof(DEVMODEA)));
  std::vector<BYTE> dm(size > 0 ? size + 64 : 1, 0xAB);
  REQUIRE_EQ(IDOK, DocumentPropertiesA(nullptr, h, const_cast<LPSTR>(rig::PrinterA().c_str()),
                                       reinterpret_cast<DEVMODEA*>(dm.data()), nullptr, DM_OUT_BUFFER));
  const auto* mode = reinterpret_cast<const DEVMODEA*>(dm.data());
  CHECK_EQ(sizeof(DEVMODEA), static_cast<size_t>(mode->dmSize));
  CHECK_EQ(size, static_cast<LONG>(mode->dmSize + mode->dmDriverExtra));
  CHECK_EQ(DM_ORIENTATION | DM_PAPERSIZE, mode->dmFields & (DM_ORIENTATION | DM_PAPERSIZE));
  CHECK_EQ(0, std::strncmp(reinterpret_cast<const char*>(mode->dmDeviceName), rig::PrinterA().c_str(),
                           CCHDEVICENAME - 1));
  // Nothing is written past the size the driver gave.
  CHECK_EQ(0xAB, dm[size]);
  std::vector<BYTE> kept_bytes = KeptDevMode(h);
  const DEVMODEA* kept = AsDevMode(kept_bytes);
  REQUIRE(kept != nullptr);
  CHECK_EQ(kept->dmOrientation, mode->dmOrientation);
  CHECK_EQ(kept->dmPaperSize, mode->dmPaperSize);
  CHECK(ClosePrinter(h));
}

// The driver takes the members an input flags in dmFields into its current
// settings and writes its whole device mode; members not flagged are
// ignored. A merge leaves the printer's defaults as they were.
CONTRACT(spooler_document_properties_merges_only_flagged_members) {
  HANDLE h = OpenByName(rig::PrinterA());
  REQUIRE(h != nullptr);
  const std::string printer = rig::PrinterA();
  LPSTR name = const_cast<LPSTR>(printer.c_str());
  std::vector<BYTE> current = DriverDevMode(h, rig::PrinterA());
  REQUIRE(AsDevMode(current) != nullptr);
  const DEVMODEA before = *AsDevMode(current);
  REQUIRE(before.dmOrientation == DMORIENT_PORTRAIT);

  std::vector<BYTE> in = current;
  auto* mode = reinterpret_cast<DEVMODEA*>(in.data());
  mode->dmFields = DM_PAPERSIZE;
  mode->dmPaperSize = DMPAPER_LEGAL;
  mode->dmOrientation = DMORIENT_LANDSCAPE;
  mode->dmCopies = 7;
  std::vector<BYTE> out(current.size(), 0);
  auto* merged = reinterpret_cast<DEVMODEA*>(out.data());
  CHECK_EQ(IDOK, DocumentPropertiesA(nullptr, h, name, merged, mode, DM_IN_BUFFER | DM_OUT_BUFFER));
  CHECK_EQ(DMPAPER_LEGAL, merged->dmPaperSize);
  CHECK_EQ(DMORIENT_PORTRAIT, merged->dmOrientation);
  CHECK_EQ(before.dmCopies, merged->dmCopies);
  CHECK_EQ(before.dmFields, merged->dmFields);
  CHECK_EQ(before.dmSize, merged->dmSize);

  // In place, input and output the same block, as the library calls it.
  std::vector<BYTE> same = current;
  mode = reinterpret_cast<DEVMODEA*>(same.data());
  mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  mode->dmOrientation = DMORIENT_LANDSCAPE;
  mode->dmPaperSize = DMPAPER_A4;
  CHECK_EQ(IDOK, DocumentPropertiesA(nullptr, h, name, mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER));
  CHECK_EQ(DMORIENT_LANDSCAPE, mode->dmOrientation);
  CHECK_EQ(DMPAPER_A4, mode->dmPaperSize);
  CHECK_EQ(before.dmFields, mode->dmFields);

  // The printer's defaults did not change, nor, on Windows, the driver's
  // settings that the next request starts from.
  std::vector<BYTE> kept_bytes = KeptDevMode(h);
  const DEVMODEA* kept = AsDevMode(kept_bytes);
  REQUIRE(kept != nullptr);
  CHECK_EQ(before.dmOrientation, kept->dmOrientation);
  CHECK_EQ(before.dmPaperSize, kept->dmPaperSize);
  std::vector<BYTE> after = DriverDevMode(h, rig::PrinterA());
  REQUIRE(AsDevMode(after) != nullptr);
  CHECK_EQ(WINDOWS_OR_WINE(before.dmOrientation, static_cast<short>(DMORIENT_LANDSCAPE),
                           "Wine's PostScript driver keeps the last merge as the process's current settings"),
           AsDevMode(after)->dmOrientation);
  CHECK(ClosePrinter(h));
}

// What a driver does with values it cannot print is the driver's own; the
// environment's driver keeps its paper for a code it does not know and takes
// an orientation as it is given.
CONTRACT(spooler_environment_driver_keeps_its_paper_for_an_unknown_code) {
  HANDLE h = OpenByName(rig::PrinterA());
  REQUIRE(h != nullptr);
  const std::string printer = rig::PrinterA();
  LPSTR name = const_cast<LPSTR>(printer.c_str());
  std::vector<BYTE> current = DriverDevMode(h, rig::PrinterA());
  REQUIRE(AsDevMode(current) != nullptr);
  const short paper = AsDevMode(current)->dmPaperSize;
  struct Case {
    DWORD fields;
    short orientation, paper;
    short want_orientation, want_paper;
  } cases[] = {
      {DM_PAPERSIZE, DMORIENT_PORTRAIT, 0, DMORIENT_PORTRAIT, paper},
      {DM_PAPERSIZE, DMORIENT_PORTRAIT, 9999, DMORIENT_PORTRAIT, paper},
      {DM_ORIENTATION, 3, paper, 3, paper},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> in = current;
    auto* mode = reinterpret_cast<DEVMODEA*>(in.data());
    mode->dmFields = c.fields;
    mode->dmOrientation = c.orientation;
    mode->dmPaperSize = c.paper;
    std::vector<BYTE> out(current.size(), 0);
    auto* merged = reinterpret_cast<DEVMODEA*>(out.data());
    CHECK_EQ(IDOK, DocumentPropertiesA(nullptr, h, name, merged, mode, DM_IN_BUFFER | DM_OUT_BUFFER));
    CHECK_EQ(c.want_orientation, merged->dmOrientation);
    CHECK_EQ(c.want_paper, merged->dmPaperSize);
  }
  CHECK(ClosePrinter(h));
}

// Defaults set with SetPrinterA are what a fresh open reads in the level-2
// information, and what the driver then starts from.
CONTRACT(spooler_defaults_set_are_seen_by_a_fresh_open) {
  HANDLE h = OpenByName(rig::PrinterB());
  REQUIRE(h != nullptr);
  std::vector<BYTE> dm = DriverDevMode(h, rig::PrinterB());
  REQUIRE(AsDevMode(dm) != nullptr);
  const short driver_had = AsDevMode(dm)->dmOrientation;
  REQUIRE(driver_had == DMORIENT_PORTRAIT);
  // The level-2 record's own device mode, edited and set back.
  std::vector<BYTE> info = Info2(h);
  REQUIRE(!info.empty());
  auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
  REQUIRE(pi->pDevMode != nullptr);
  pi->pDevMode->dmOrientation = DMORIENT_LANDSCAPE;
  pi->pDevMode->dmPaperSize = DMPAPER_A4;
  pi->pSecurityDescriptor = nullptr;
  CHECK(SetPrinterA(h, 2, info.data(), 0));
  CHECK(ClosePrinter(h));

  h = OpenByName(rig::PrinterB());
  REQUIRE(h != nullptr);
  std::vector<BYTE> kept_bytes = KeptDevMode(h);
  const DEVMODEA* kept = AsDevMode(kept_bytes);
  REQUIRE(kept != nullptr);
  CHECK_EQ(DMORIENT_LANDSCAPE, kept->dmOrientation);
  CHECK_EQ(DMPAPER_A4, kept->dmPaperSize);
  dm = DriverDevMode(h, rig::PrinterB());
  REQUIRE(AsDevMode(dm) != nullptr);
  CHECK_EQ(WINDOWS_OR_WINE(static_cast<short>(DMORIENT_LANDSCAPE), driver_had,
                           "Wine's PostScript driver answers from the settings it loaded for the process; "
                           "SetPrinterA does not reach them"),
           AsDevMode(dm)->dmOrientation);
  CHECK(ClosePrinter(h));

  // The library's way, a merge and then SetPrinterA, reaches both.
  REQUIRE(SetDefaults(rig::PrinterB(), DMORIENT_PORTRAIT, DMPAPER_LETTER));
  h = OpenByName(rig::PrinterB());
  REQUIRE(h != nullptr);
  kept_bytes = KeptDevMode(h);
  kept = AsDevMode(kept_bytes);
  REQUIRE(kept != nullptr);
  CHECK_EQ(DMORIENT_PORTRAIT, kept->dmOrientation);
  CHECK_EQ(DMPAPER_LETTER, kept->dmPaperSize);
  dm = DriverDevMode(h, rig::PrinterB());
  REQUIRE(AsDevMode(dm) != nullptr);
  CHECK_EQ(DMORIENT_PORTRAIT, AsDevMode(dm)->dmOrientation);
  CHECK_EQ(DMPAPER_LETTER, AsDevMode(dm)->dmPaperSize);
  CHECK(ClosePrinter(h));
}

CONTRACT(spooler_empty_queue_enumerates_no_jobs) {
  HANDLE h = OpenByName(rig::PrinterB());
  REQUIRE(h != nullptr);
  DWORD needed = 0xFFFF, returned = 0xFFFF;
  SetLastError(contract::kMarker);
  CHECK_EQ(WINDOWS_OR_WINE(TRUE, FALSE, kWineJobs), EnumJobsA(h, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &returned));
  CHECK_EQ(contract::kMarker, GetLastError());
  CHECK_EQ(0u, needed);
  CHECK_EQ(0u, returned);
  needed = returned = 0xFFFF;
  CHECK_EQ(WINDOWS_OR_WINE(TRUE, FALSE, kWineJobs), EnumJobsW(h, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &returned));
  CHECK_EQ(0u, needed);
  CHECK_EQ(0u, returned);
  CHECK(ClosePrinter(h));
}

// A document being printed is a job of the user, spooling, in the queue of
// its printer until it ends.
CONTRACT(spooler_document_in_progress_is_a_spooling_job_of_the_user) {
  PRINTDLGA pd = contract::PrintRequest(PD_RETURNDEFAULT | PD_RETURNDC);
  REQUIRE(PrintDlgA(&pd));
  REQUIRE(pd.hDC != nullptr);
  DOCINFOA doc = contract::Document("Contract job");
  REQUIRE(StartDocA(pd.hDC, &doc) > 0);
  REQUIRE(StartPage(pd.hDC) > 0);

  HANDLE h = OpenByName(rig::PrinterA());
  REQUIRE(h != nullptr);
  DWORD needed = 0, returned = 0;
  SetLastError(contract::kMarker);
  CHECK(!EnumJobsA(h, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &returned));
  CHECK_EQ(WINDOWS_OR_WINE(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), contract::kMarker, kWineJobs),
           GetLastError());
  std::vector<BYTE> jobs(needed ? needed : 1);
  CHECK_EQ(WINDOWS_OR_WINE(TRUE, FALSE, kWineJobs),
           EnumJobsA(h, 0, 0xFFFFFFFF, 1, jobs.data(), needed, &needed, &returned));
  CHECK_EQ(WINDOWS_OR_WINE(1u, 0u, kWineJobs), returned);
  if (returned == 1) {
    const auto* job = reinterpret_cast<const JOB_INFO_1A*>(jobs.data());
    char user[257] = {0};
    DWORD user_size = 256;
    CHECK(GetUserNameA(user, &user_size));
    REQUIRE(job->pUserName != nullptr);
    CHECK_STR(user, job->pUserName);
    CHECK_STR("Contract job", job->pDocument);
    CHECK((job->Status & JOB_STATUS_SPOOLING) != 0);
  }
  CHECK(EndPage(pd.hDC) > 0);
  CHECK(EndDoc(pd.hDC) > 0);
  CHECK(DeleteDC(pd.hDC));
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  CHECK_EQ(1, rig::AwaitPrinted(rig::PrinterA(), 1));
  CHECK_EQ(WINDOWS_OR_WINE(TRUE, FALSE, kWineJobs), EnumJobsA(h, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &returned));
  CHECK_EQ(0u, returned);
  CHECK(ClosePrinter(h));
}

namespace {

HANDLE OpenWide(const std::string& name) {
  contract::WideString wide(name.begin(), name.end());
  HANDLE h = nullptr;
  return OpenPrinterW(&wide[0], &h, nullptr) ? h : nullptr;
}

std::vector<BYTE> InfoWide(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (!needed || !GetPrinterW(printer, level, info.data(), needed, &needed)) info.clear();
  return info;
}

// The device mode of a level-8 or level-9 record (null for none).
const DEVMODEW* LevelMode(const std::vector<BYTE>& info) {
  return info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_9W*>(info.data())->pDevMode;
}

std::vector<BYTE> DriverDevModeWide(HANDLE printer, const std::string& name) {
  contract::WideString wide(name.begin(), name.end());
  const LONG size = DocumentPropertiesW(nullptr, printer, &wide[0], nullptr, nullptr, 0);
  std::vector<BYTE> dm(size > 0 ? size : 0);
  if (size <= 0 || DocumentPropertiesW(nullptr, printer, &wide[0], reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                                       DM_OUT_BUFFER) != IDOK)
    dm.clear();
  return dm;
}

}  // namespace

// The two layouts of a device mode: the wide one's names are WCHARs, so the
// members after the device name lie 32 bytes further on and those after the
// form name 64.
CONTRACT(device_mode_layouts_have_the_platform_sizes_and_offsets) {
  CHECK_EQ(156u, sizeof(DEVMODEA));
  CHECK_EQ(220u, sizeof(DEVMODEW));
  CHECK_EQ(36u, offsetof(DEVMODEA, dmSize));
  CHECK_EQ(68u, offsetof(DEVMODEW, dmSize));
  CHECK_EQ(44u, offsetof(DEVMODEA, dmOrientation));
  CHECK_EQ(76u, offsetof(DEVMODEW, dmOrientation));
  CHECK_EQ(70u, offsetof(DEVMODEA, dmFormName));
  CHECK_EQ(102u, offsetof(DEVMODEW, dmFormName));
  CHECK_EQ(102u, offsetof(DEVMODEA, dmLogPixels));
  CHECK_EQ(166u, offsetof(DEVMODEW, dmLogPixels));
  CHECK_EQ(152u, offsetof(DEVMODEA, dmPanningHeight));
  CHECK_EQ(216u, offsetof(DEVMODEW, dmPanningHeight));
  CHECK_EQ(sizeof(void*), sizeof(PRINTER_INFO_8W));
  CHECK_EQ(sizeof(void*), sizeof(PRINTER_INFO_9A));
  CHECK_EQ(sizeof(PRINTER_INFO_2A), sizeof(PRINTER_INFO_2W));
}

// Through the wide functions the spooler gives the same printer: its texts
// in UTF-16 and its device mode in the wide layout, 64 bytes longer.
CONTRACT(spooler_wide_information_and_device_mode) {
  HANDLE h = OpenWide(rig::PrinterA());
  REQUIRE(h != nullptr);
  HANDLE a = OpenByName(rig::PrinterA());
  REQUIRE(a != nullptr);
  DWORD needed = 0;
  SetLastError(contract::kMarker);
  CHECK(!GetPrinterW(h, 2, nullptr, 0, &needed));
  CHECK_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  std::vector<BYTE> wide = InfoWide(h, 2), narrow = Info2(a);
  REQUIRE(!wide.empty() && !narrow.empty());
  const auto* w = reinterpret_cast<const PRINTER_INFO_2W*>(wide.data());
  const auto* n = reinterpret_cast<const PRINTER_INFO_2A*>(narrow.data());
  CHECK_STR(n->pPrinterName, contract::Utf8(w->pPrinterName));
  CHECK_STR(n->pDriverName, contract::Utf8(w->pDriverName));
  CHECK_STR(n->pPortName, contract::Utf8(w->pPortName));
  REQUIRE(w->pDevMode != nullptr);
  REQUIRE(n->pDevMode != nullptr);
  CHECK_EQ(static_cast<WORD>(sizeof(DEVMODEW)), w->pDevMode->dmSize);
  CHECK_EQ(static_cast<WORD>(sizeof(DEVMODEA)), n->pDevMode->dmSize);
  CHECK_EQ(n->pDevMode->dmDriverExtra, w->pDevMode->dmDriverExtra);
  CHECK_EQ(n->pDevMode->dmOrientation, w->pDevMode->dmOrientation);
  CHECK_EQ(n->pDevMode->dmPaperSize, w->pDevMode->dmPaperSize);
  CHECK_STR(rig::PrinterA(), contract::Utf8(w->pDevMode->dmDeviceName));

  const std::string printer = rig::PrinterA();
  contract::WideString name(printer.begin(), printer.end());
  const LONG size_w = DocumentPropertiesW(nullptr, h, &name[0], nullptr, nullptr, 0);
  const LONG size_a = DocumentPropertiesA(nullptr, a, const_cast<LPSTR>(rig::PrinterA().c_str()), nullptr, nullptr, 0);
  CHECK_EQ(size_a + 64, size_w);
  std::vector<BYTE> dm = DriverDevModeWide(h, rig::PrinterA());
  REQUIRE(dm.size() == static_cast<size_t>(size_w));
  const auto* mode = reinterpret_cast<const DEVMODEW*>(dm.data());
  CHECK_EQ(static_cast<WORD>(sizeof(DEVMODEW)), mode->dmSize);
  CHECK_EQ(size_w, static_cast<LONG>(mode->dmSize + mode->dmDriverExtra));
  CHECK_EQ(w->pDevMode->dmOrientation, mode->dmOrientation);
  CHECK(ClosePrinter(a));
  CHECK(ClosePrinter(h));

  const contract::WideString missing = contract::Wide(u"No Such Printer \u2192 4711");
  HANDLE none = nullptr;
  SetLastError(contract::kMarker);
  CHECK(!OpenPrinterW(const_cast<LPWSTR>(missing.c_str()), &none, nullptr));
  CHECK_EQ(static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME), GetLastError());
}

// Level 9 is the user's own device mode: set, it is what level 9, level 2
// and the driver's device mode give the user; the global one (level 8)
// stays the administrator's. With a null device mode it goes.
CONTRACT(spooler_user_device_mode_at_level_9) {
  const std::string printer = rig::PrinterB();
  HANDLE h = OpenWide(printer);
  REQUIRE(h != nullptr);
  std::vector<BYTE> before = InfoWide(h, 9);
  REQUIRE(!before.empty());
  CHECK_EQ(WINDOWS_OR_WINE(true, false, "Wine's level 9 gives the printer's one device mode"),
           LevelMode(before) == nullptr);
  std::vector<BYTE> global = InfoWide(h, 8);
  REQUIRE(LevelMode(global) != nullptr);
  const short global_orientation = LevelMode(global)->dmOrientation;
  REQUIRE(global_orientation == DMORIENT_PORTRAIT);
  // The user's own, made from the driver's, landscape.
  std::vector<BYTE> mine = DriverDevModeWide(h, printer);
  REQUIRE(!mine.empty());
  auto* mode = reinterpret_cast<DEVMODEW*>(mine.data());
  mode->dmOrientation = DMORIENT_LANDSCAPE;
  PRINTER_INFO_9W nine = {mode};
  SetLastError(contract::kMarker);
  REQUIRE(SetPrinterW(h, 9, reinterpret_cast<BYTE*>(&nine), 0));

  std::vector<BYTE> own = InfoWide(h, 9);
  REQUIRE(LevelMode(own) != nullptr);
  CHECK_EQ(static_cast<short>(DMORIENT_LANDSCAPE), LevelMode(own)->dmOrientation);
  std::vector<BYTE> two = InfoWide(h, 2);
  REQUIRE(!two.empty());
  const DEVMODEW* seen = reinterpret_cast<const PRINTER_INFO_2W*>(two.data())->pDevMode;
  REQUIRE(seen != nullptr);
  CHECK_EQ(static_cast<short>(DMORIENT_LANDSCAPE), seen->dmOrientation);
  std::vector<BYTE> driver = DriverDevModeWide(h, printer);
  REQUIRE(!driver.empty());
  CHECK_EQ(WINDOWS_OR_WINE(static_cast<short>(DMORIENT_LANDSCAPE), global_orientation,
                           "Wine's PostScript driver answers from the settings it loaded for the process; "
                           "SetPrinterW does not reach them"),
           reinterpret_cast<const DEVMODEW*>(driver.data())->dmOrientation);
  std::vector<BYTE> still = InfoWide(h, 8);
  REQUIRE(LevelMode(still) != nullptr);
  CHECK_EQ(WINDOWS_OR_WINE(global_orientation, static_cast<short>(DMORIENT_LANDSCAPE),
                           "Wine's levels 2, 8 and 9 are one device mode"),
           LevelMode(still)->dmOrientation);
  // The ANSI form of level 9: the same device mode in the ANSI layout.
  HANDLE a = OpenByName(printer);
  REQUIRE(a != nullptr);
  DWORD needed = 0;
  GetPrinterA(a, 9, nullptr, 0, &needed);
  std::vector<BYTE> narrow(needed ? needed : 1);
  REQUIRE(GetPrinterA(a, 9, narrow.data(), needed, &needed));
  const DEVMODEA* narrow_mode = reinterpret_cast<const PRINTER_INFO_9A*>(narrow.data())->pDevMode;
  REQUIRE(narrow_mode != nullptr);
  CHECK_EQ(static_cast<WORD>(sizeof(DEVMODEA)), narrow_mode->dmSize);
  CHECK_EQ(static_cast<short>(DMORIENT_LANDSCAPE), narrow_mode->dmOrientation);
  CHECK(ClosePrinter(a));

  PRINTER_INFO_9W none = {nullptr};
  const BOOL removed = SetPrinterW(h, 9, reinterpret_cast<BYTE*>(&none), 0);
  CHECK_EQ(WINDOWS_OR_WINE(TRUE, FALSE, "Wine's spooler cannot remove a user's device mode"), removed);
  if (!removed) {
    // Put back the way Wine can: its one device mode portrait again.
    mode->dmOrientation = global_orientation;
    CHECK(SetPrinterW(h, 9, reinterpret_cast<BYTE*>(&nine), 0));
  } else {
    CHECK(LevelMode(InfoWide(h, 9)) == nullptr);
  }
  two = InfoWide(h, 2);
  REQUIRE(!two.empty());
  CHECK_EQ(global_orientation, reinterpret_cast<const PRINTER_INFO_2W*>(two.data())->pDevMode->dmOrientation);
  CHECK(ClosePrinter(h));
}
