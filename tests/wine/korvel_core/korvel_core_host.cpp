// Korvel's internal operations against the real platform: the page-setup
// store and the version check against the real registry, the printer
// operations and a request's temporary settings against real PDF printers.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "print_library/settings/browser_version.h"
#include "print_library/printers/job_watch.h"
#include "print_library/settings/process_state.h"
#include "print_library/request/apply.h"
#include "print_library/settings/page_setup_store.h"
#include "print_library/printers/printers.h"
#include "print_library/settings/settings_texts.h"
#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/held_job.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"
#include "tests/wine/korvel_core/print_probe.h"

namespace {

// Exercises the library's own functions in this process and judges them by side effects, which are
// read back through separate helpers: raw registry values, the profile's device entry, printer
// defaults and the size of printed PDF pages. The tests share the PageSetup key, the default
// printer, both printers' defaults and the BrowserVersion global, so those that depend on a start
// state set it first. main takes an EnvironmentGuard snapshot before the first test and puts it
// back after the last. The machine's "IE" version value is outside that snapshot, so the two
// version tests save and rewrite it themselves.
const char kIE[] = "Software\\Microsoft\\Internet Explorer";
const char kPageSetupPath[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";
const char kVersionPath[] = "Software\\Microsoft\\Internet Explorer\\Version Vector";

// A value of the real registry: present, type and bytes.
struct RegValue {
    bool present = false;
    DWORD type = 0;
    // Raw data as stored, including a terminating zero if the value has one: SetText with "x"
    // gives two bytes here.
    std::string bytes;
};

// Queries twice, first for the size and then for the data. present becomes true only when both
// succeed, so a missing key and a missing value look the same to the caller.
RegValue ReadValue(HKEY root, const char* path, const char* name) {
    RegValue v;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
        v.bytes.assign(size, '\0');
        if (RegQueryValueExA(key, name, nullptr, &v.type, reinterpret_cast<BYTE*>(&v.bytes[0]), &size) ==
            ERROR_SUCCESS) {
            // The second call reports how many bytes it really delivered, so the buffer is cut to
            // that.
            v.bytes.resize(size);
            v.present = true;
        }
    }
    RegCloseKey(key);
    return v;
}

// Counterpart of ReadValue: writing back a RegValue read earlier restores type and bytes exactly,
// and one with present false deletes the value. The key is created if missing, even when there is
// only a value to delete. Failures are not reported, so callers read back what matters.
void WriteValue(HKEY root, const char* path, const char* name, const RegValue& v) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
    if (v.present)
        RegSetValueExA(key, name, 0, v.type, reinterpret_cast<const BYTE*>(v.bytes.data()),
                       static_cast<DWORD>(v.bytes.size()));
    else
        RegDeleteValueA(key, name);
    RegCloseKey(key);
}

void SetText(HKEY root, const char* path, const char* name, const std::string& text) {
    RegValue v;
    v.present = true;
    v.type = REG_SZ;
    // RegSetValueExA stores just the bytes it is given, so the terminator of a REG_SZ has to be
    // part of them.
    v.bytes = text + '\0';
    WriteValue(root, path, name, v);
}

// Reads a page-setup value for comparison. One trailing zero byte is dropped, so a stored empty
// text gives "" while an absent value gives "<missing>"; the request test relies on that
// difference.
std::string Text(const char* name) {
    RegValue v = ReadValue(HKEY_CURRENT_USER, kPageSetupPath, name);
    std::string t = v.bytes;
    if (!t.empty() && t.back() == '\0') t.pop_back();
    return v.present ? t : "<missing>";
}

// Gives 0xFFFFFFFF when the key cannot be opened, which keeps a missing key apart from an existing
// key with 0 values.
DWORD ValueCount(HKEY root, const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFFFFFF;
    DWORD values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(key);
    return values;
}

// The page-setup key emptied of the values a test sets, so each starts alike.
void ClearPageSetup() {
    const char* names[] = {"header", "footer", "margin_left", "margin_right", "margin_top",
                           "margin_bottom", "orientation", "paper_size", "printer"};
    HKEY key = nullptr;
    // Opens without creating, so a missing key stays missing.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPageSetupPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    // Only the nine listed names go. A value under another name would survive and upset the tests
    // that compare ValueCount with an exact number.
    for (const char* n : names) RegDeleteValueA(key, n);
    RegCloseKey(key);
}

// The entry has the form name,driver,port; callers cut it at the first comma to get the printer's
// name.
std::string DeviceEntry() {
    char buf[512] = {0};
    GetProfileStringA("windows", "device", "", buf, sizeof buf);
    return buf;
}

// Puts a printer's defaults back after a test, with the library's own operation.
void PutBackDefaults(const std::string& name, const wtest::PrinterDefaults& f) {
    // When the earlier read failed, orientation and paper hold no real settings and must not be
    // written to the printer.
    if (!f.ok) return;
    SetPrinterPaperAndOrientation(name, f.orientation, f.paper);
}

// Prints one page on the default printer; the PDF it became, or "".
std::string PrintAndWaitForPdf(const std::string& folder, const char* title, std::string* printer_used) {
    // The folder is listed before the job starts, so even a PDF that appears at once counts as
    // new. The empty result covers both a job that was not accepted and a PDF that did not arrive
    // within the 60000 limit.
    std::set<std::string> before = wtest::FilesIn(folder, "*.pdf");
    if (!korvel_wine::PrintOnDefaultPrinter(title, printer_used)) return std::string();
    return wtest::WaitForNewPdf(folder, before, 60000);
}

// What these tests change in the shared environment, put back when the
// program ends: the page-setup values, the default printer and both
// printers' orientation and paper.
class EnvironmentGuard {
public:
    EnvironmentGuard() {
        key_existed_ = ValueCount(HKEY_CURRENT_USER, kPageSetupPath) != 0xFFFFFFFF;
        // Stored in the order of kSettingNames, because PutBack pairs values_[i] with
        // kSettingNames[i]. Absent values are stored too, so that PutBack deletes what a test
        // added.
        for (const char* n : kSettingNames) values_.push_back(ReadValue(HKEY_CURRENT_USER, kPageSetupPath, n));
        ReadDefaultPrinter(&default_printer_);
        a_ = wtest::ReadPrinterDefaults(wtest::PrinterA());
        b_ = wtest::ReadPrinterDefaults(wtest::PrinterB());
    }
    // True when everything is as it was at the start.
    bool PutBack() {
        // WriteValue would create the key, so the values are written back only if there was a key
        // at the start.
        if (key_existed_) {
            for (size_t i = 0; i < values_.size(); ++i)
                WriteValue(HKEY_CURRENT_USER, kPageSetupPath, kSettingNames[i], values_[i]);
        }
        PutBackDefaults(wtest::PrinterA(), a_);
        PutBackDefaults(wtest::PrinterB(), b_);
        if (!default_printer_.empty()) SwitchDefaultPrinter(default_printer_);
        std::string now;
        ReadDefaultPrinter(&now);
        const wtest::PrinterDefaults a = wtest::ReadPrinterDefaults(wtest::PrinterA()), b = wtest::ReadPrinterDefaults(wtest::PrinterB());
        // The verdict rests on the default printer and on both printers' orientation and paper,
        // read again after the restore. The page-setup values are written back but not compared.
        return now == default_printer_ && a.orientation == a_.orientation && a.paper == a_.paper &&
               b.orientation == b_.orientation && b.paper == b_.paper;
    }

private:
    bool key_existed_ = false;
    std::vector<RegValue> values_;
    std::string default_printer_;
    wtest::PrinterDefaults a_, b_;
};

}  // namespace

TEST(store_first_read_creates_the_empty_key_path) {
    HKEY ie = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kIE, 0, KEY_ALL_ACCESS, &ie) == ERROR_SUCCESS) {
        ClearPageSetup();
        // Deleting the key itself, not just its values, is what makes the next read a first read.
        RegDeleteKeyA(ie, "PageSetup");
        RegCloseKey(ie);
    }
    REQUIRE_EQ(0xFFFFFFFFu, ValueCount(HKEY_CURRENT_USER, kPageSetupPath));  // really gone
    CHECK_STR("", ReadPageSetupValue("margin_left"));
    // 0 instead of 0xFFFFFFFF shows that the read created the key, and that it stored no value for
    // the name it was asked for.
    CHECK_EQ(0u, ValueCount(HKEY_CURRENT_USER, kPageSetupPath));
}

TEST(store_reads_up_to_the_zero_byte_and_never_creates) {
    ClearPageSetup();
    RegValue v;
    v.present = true;
    v.type = REG_SZ;
    // The explicit length 5 keeps the bytes after the embedded zero; built from the literal alone,
    // the string would end at "ab". The value is also stored without a terminator, so the reader
    // meets a zero in the middle and none at the end.
    v.bytes = std::string("ab\0cd", 5);
    WriteValue(HKEY_CURRENT_USER, kPageSetupPath, "header", v);
    CHECK_STR("ab", ReadPageSetupValue("header"));
    CHECK_STR("", ReadPageSetupValue("footer"));
    CHECK(!ReadValue(HKEY_CURRENT_USER, kPageSetupPath, "footer").present);
    // Only the header written above may be there: reading the absent footer returned "" without
    // adding a value.
    CHECK_EQ(1u, ValueCount(HKEY_CURRENT_USER, kPageSetupPath));
}

TEST(store_writes_an_empty_header_as_one_zero_byte) {
    ClearPageSetup();
    SetText(HKEY_CURRENT_USER, kPageSetupPath, "header", "&w&bPage &p of &P");
    UniqueKey key = OpenPageSetupKey();
    REQUIRE(key);
    WritePageSetupValue(key.get(), "header", "");
    // The second write meets a value that is already empty. The result must still be a REG_SZ of
    // one zero byte, neither deleted nor of length zero.
    WritePageSetupValue(key.get(), "header", "");
    key.reset();
    RegValue v = ReadValue(HKEY_CURRENT_USER, kPageSetupPath, "header");
    CHECK(v.present);
    CHECK_EQ(static_cast<DWORD>(REG_SZ), v.type);
    CHECK_EQ(std::string(1, '\0'), v.bytes);
}

TEST(store_writes_long_texts_whole) {
    ClearPageSetup();
    SetText(HKEY_CURRENT_USER, kPageSetupPath, "footer", "x");
    // The text replaces a one-character value. 1200 characters would expose a shorter fixed buffer
    // on the way, since Text returns everything stored except one terminator.
    std::string text(1200, 'f');
    UniqueKey key = OpenPageSetupKey();
    REQUIRE(key);
    WritePageSetupValue(key.get(), "footer", text);
    key.reset();
    CHECK_STR(text, Text("footer"));
}

TEST(version_check_against_the_machine_value) {
    const RegValue original = ReadValue(HKEY_LOCAL_MACHINE, kVersionPath, "IE");
    struct Case {
        const char* text;
        double version;
    } cases[] = {{"5.5000", 5.5}, {"6.0", 6.0}, {"5.50.4807.2300", 5.5}, {"5.01", 5.01}};
    for (const Case& c : cases) {
        SetText(HKEY_LOCAL_MACHINE, kVersionPath, "IE", c.text);
        // A value that no case expects, so a match below proves that the check stored the version
        // itself.
        BrowserVersion = -1;
        CHECK_EQ(1, CheckBrowserVersion());
        CHECK_EQ(c.version, BrowserVersion);
    }
    SetText(HKEY_LOCAL_MACHINE, kVersionPath, "IE", "5.5000");
    CheckBrowserVersion();
    CHECK(IsExactly55(BrowserVersion));
    WriteValue(HKEY_LOCAL_MACHINE, kVersionPath, "IE", original);
}

TEST(version_check_without_a_value_shows_the_file_not_found_text) {
    const RegValue original = ReadValue(HKEY_LOCAL_MACHINE, kVersionPath, "IE");
    RegValue none;
    // none has present false, so this deletes the value.
    WriteValue(HKEY_LOCAL_MACHINE, kVersionPath, "IE", none);
    char* expected = nullptr;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_FILE_NOT_FOUND, 0x0400,
                   reinterpret_cast<char*>(&expected), 0, nullptr);
    std::string box_text, box_caption;
    bool pressed = false;
    // CheckBrowserVersion does not return while its message box is open, so the box is found, read
    // and confirmed alongside it. The search gives up after 10 seconds and leaves pressed false.
    wtest::Aside answer([&] {
        HWND box = nullptr;
        const DWORD start = GetTickCount();
        while (!box && GetTickCount() - start < 10000) {
            // #32770 is the window class of system dialogs. With no title given, any open dialog
            // of that class matches, so the caption is checked separately below.
            box = FindWindowA("#32770", nullptr);
            if (!box) Sleep(100);
        }
        if (!box) return;
        box_caption = wtest::WindowText(box);
        HWND text = GetDlgItem(box, 0xFFFF);
        box_text = wtest::WindowText(text);
        pressed = wtest::ClickButton(box, "OK");
    });
    BrowserVersion = 6.25;
    CHECK_EQ(0, CheckBrowserVersion());
    // The strings and pressed are written by the lambda through references, so they are read only
    // after the join.
    CHECK(answer.Join(10000));
    CHECK(pressed);
    // A failed check leaves the earlier version in place: 6.25 was set before the call.
    CHECK_EQ(6.25, BrowserVersion);
    REQUIRE(expected);
    // The static text of a box drops the trailing line break the system text ends with.
    std::string want = expected;
    while (!want.empty() && (want.back() == '\n' || want.back() == '\r')) want.pop_back();
    std::string got = box_text;
    while (!got.empty() && (got.back() == '\n' || got.back() == '\r')) got.pop_back();
    CHECK_STR(want, got);
    CHECK_STR("korvel_core_host", box_caption);
    LocalFree(expected);
    WriteValue(HKEY_LOCAL_MACHINE, kVersionPath, "IE", original);
}

TEST(switching_the_default_printer_reaches_profile_and_print_jobs) {
    const std::string a = wtest::PrinterA(), b = wtest::PrinterB();
    REQUIRE(!a.empty() && !b.empty());
    // Going to A first makes the switch to B a real change even if B was already the default.
    REQUIRE_EQ(1, SwitchDefaultPrinter(a));
    REQUIRE_EQ(1, SwitchDefaultPrinter(b));
    const std::string entry = DeviceEntry();
    CHECK_STR(b, entry.substr(0, entry.find(',')));
    // Without a comma the substr above would return the whole entry, so this confirms that driver
    // and port follow the name.
    CHECK(entry.find(',') != std::string::npos);
    std::string name;
    CHECK_EQ(1, ReadDefaultPrinter(&name));
    CHECK_STR(b, name);
    std::string used;
    const std::string pdf = PrintAndWaitForPdf(wtest::PdfFolderB(), "Korvel switch test", &used);
    CHECK_STR(b, used);
    CHECK(!pdf.empty());
    SwitchDefaultPrinter(a);
    CHECK_STR(a, DeviceEntry().substr(0, a.size()));
}

TEST(setting_orientation_and_paper_changes_the_printer_defaults) {
    const std::string a = wtest::PrinterA();
    const wtest::PrinterDefaults before = wtest::ReadPrinterDefaults(a);
    REQUIRE(before.ok);
    REQUIRE_EQ(1, SwitchDefaultPrinter(a));
    std::optional<DevModeFields> former;
    CHECK_EQ(1, SetPrinterPaperAndOrientation(a, 2, 9, &former));
    REQUIRE(former.has_value());
    CHECK_EQ(before.orientation, former->orientation);
    CHECK_EQ(before.paper, former->paper);
    const wtest::PrinterDefaults after = wtest::ReadPrinterDefaults(a);
    CHECK_EQ(2, after.orientation);
    CHECK_EQ(9, after.paper);
    const std::string pdf = PrintAndWaitForPdf(wtest::PdfFolderA(), "Korvel A4 landscape", nullptr);
    REQUIRE(!pdf.empty());
    korvel_wine::PageBox box = korvel_wine::PdfPageBox(pdf);
    CHECK(box.found);
    wtest::Note("page " + std::to_string(box.width) + " x " + std::to_string(box.height));
    CHECK(korvel_wine::Near(box.width, 842) && korvel_wine::Near(box.height, 595));
    PutBackDefaults(a, before);
    const wtest::PrinterDefaults back = wtest::ReadPrinterDefaults(a);
    CHECK_EQ(before.orientation, back.orientation);
    CHECK_EQ(before.paper, back.paper);
}

TEST(a_request_is_in_place_during_it_and_gone_after) {
    const std::string a = wtest::PrinterA(), b = wtest::PrinterB();
    // A is the default, portrait Letter; B is portrait Letter too.
    REQUIRE_EQ(1, SwitchDefaultPrinter(a));
    REQUIRE_EQ(1, SetPrinterPaperAndOrientation(a, 1, 1));
    REQUIRE_EQ(1, SetPrinterPaperAndOrientation(b, 1, 1));
    ClearPageSetup();
    const char* names[] = {"header", "footer", "margin_left", "margin_right", "margin_top", "margin_bottom"};
    const char* texts[] = {"&w&bPage &p of &P", "&u&b&d", "0.750000", "0.750000", "0.750000", "0.750000"};
    for (int i = 0; i < 6; ++i) SetText(HKEY_CURRENT_USER, kPageSetupPath, names[i], texts[i]);
    const std::string entry_before = DeviceEntry();

    ResetProcessState();
    RequestContext context;
    context.browser_version = 6.0;
    PageSettings s;
    s.margins = "50|50|50|50";
    s.header = "Korvel request header";
    s.footer = "";
    s.paper_name = "A4";
    s.orientation = 2;
    s.printer = b;
    const AppliedRequest backup = ApplyPageSettings(s, context);

    CHECK_STR("Korvel request header", Text("header"));
    CHECK_STR("", Text("footer"));
    for (int i = 2; i < 6; ++i) CHECK_STR("0.500000", Text(names[i]));
    CHECK_STR("<missing>", Text("orientation"));
    CHECK_STR("<missing>", Text("paper_size"));
    CHECK_STR("<missing>", Text("printer"));
    std::string name;
    ReadDefaultPrinter(&name);
    CHECK_STR(b, name);
    CHECK_STR(b, backup.printer);
    CHECK(backup.Find(SettingKind::DefaultPrinter) != nullptr);
    const wtest::PrinterDefaults during = wtest::ReadPrinterDefaults(b);
    CHECK_EQ(2, during.orientation);
    CHECK_EQ(9, during.paper);
    std::string used;
    const std::string pdf = PrintAndWaitForPdf(wtest::PdfFolderB(), "Korvel request", &used);
    CHECK_STR(b, used);
    if (!pdf.empty()) {
        korvel_wine::PageBox box = korvel_wine::PdfPageBox(pdf);
        wtest::Note("page " + std::to_string(box.width) + " x " + std::to_string(box.height));
        CHECK(korvel_wine::Near(box.width, 842) && korvel_wine::Near(box.height, 595));
    } else {
        CHECK(!"no PDF from printer B");
    }

    CHECK(RestorePageSettings(backup));
    for (int i = 0; i < 6; ++i) CHECK_STR(texts[i], Text(names[i]));
    CHECK_STR("<missing>", Text("orientation"));
    ReadDefaultPrinter(&name);
    CHECK_STR(a, name);
    CHECK_STR(entry_before, DeviceEntry());
    const wtest::PrinterDefaults after = wtest::ReadPrinterDefaults(b);
    CHECK_EQ(1, after.orientation);
    CHECK_EQ(1, after.paper);
}

// The job watch on the real spooler, with a job of the user held in printer
// A's queue (A is the default printer): pending on A while it is held, on no
// other printer, not for a name that opens no printer nor for an empty one,
// and no longer once it has left the queue.
TEST(job_watch_sees_the_users_held_job_until_it_leaves_the_queue) {
    wtest::JobQueueAsWindows queue(GetModuleHandleA(nullptr));
    REQUIRE(queue.ok());
    CHECK_EQ(0, UserJobPending(wtest::PrinterA()));
    wtest::HeldJob job(wtest::PrinterA(), "Korvel held job");
    REQUIRE(job.held());
    CHECK_EQ(1, UserJobPending(wtest::PrinterA()));
    CHECK_EQ(0, UserJobPending(wtest::PrinterB()));
    CHECK_EQ(0, UserJobPending("No Such Printer Anywhere"));
    CHECK_EQ(0, UserJobPending(""));
    job.End();
    CHECK_EQ(0, UserJobPending(wtest::PrinterA()));
}

int main(int argc, char** argv) {
    EnvironmentGuard guard;
    int result = wtest::RunAll(argc, argv);
    // PutBack is called explicitly instead of from a destructor, so that a failed restore can
    // still turn the exit code to 1 after all tests passed.
    if (!guard.PutBack()) {
        std::printf("the environment could not be put back as it was\n");
        result = 1;
    }
    return result;
}
