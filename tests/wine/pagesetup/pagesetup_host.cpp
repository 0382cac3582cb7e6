// Korvel's page-setup dialog and settings queries on the real platform: the
// library loaded by name as a host loads it, the system's page-setup dialog
// answered from a helper thread, CUPS PDF printers behind Wine's spooler.
#include <windows.h>
#include <dlgs.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"

namespace {

const char kVersionKey[] = "Software\\Microsoft\\Internet Explorer\\Version Vector";

std::string Env(const char* name) {
    char buf[1024] = {0};
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    return n && n < sizeof buf ? std::string(buf) : std::string();
}

// The browser version the library reads; what was there before is put back.
class BrowserVersionValue {
public:
    explicit BrowserVersionValue(const char* version) {
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVersionKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                            &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD type = 0, size = sizeof old_;
        had_ = RegQueryValueExA(key_, "IE", nullptr, &type, reinterpret_cast<BYTE*>(old_), &size) ==
               ERROR_SUCCESS;
        old_size_ = size;
        old_type_ = type;
        RegSetValueExA(key_, "IE", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       static_cast<DWORD>(lstrlenA(version) + 1));
    }
    ~BrowserVersionValue() {
        if (!key_) return;
        if (had_) RegSetValueExA(key_, "IE", 0, old_type_, reinterpret_cast<const BYTE*>(old_), old_size_);
        else RegDeleteValueA(key_, "IE");
        RegCloseKey(key_);
    }
    bool ok() const { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
    bool had_ = false;
    char old_[256] = {0};
    DWORD old_size_ = 0;
    DWORD old_type_ = REG_SZ;
};

typedef int(WINAPI* PageSetupFn)(LPCSTR, LPCSTR, int, LPCSTR);
typedef int(WINAPI* UnitTextFn)(int, LPSTR);
typedef int(WINAPI* TextFn)(LPSTR);
typedef int(WINAPI* CountFn)(void);

// One fresh load of the library: its remembered settings start empty.
struct Korvel {
    HMODULE dll = LoadLibraryA("Korvel.dll");
    PageSetupFn PageSetup = Bind<PageSetupFn>("KorvelExecWBPageSetup");
    UnitTextFn GetMargins = Bind<UnitTextFn>("KorvelGetMargins");
    UnitTextFn GetPaperSize = Bind<UnitTextFn>("KorvelGetPaperSize");
    TextFn GetPaperName = Bind<TextFn>("KorvelGetPaperName");
    CountFn GetOrientation = Bind<CountFn>("KorvelGetOrientation");
    CountFn GetCopies = Bind<CountFn>("KorvelGetCopies");
    TextFn GetPrinterName = Bind<TextFn>("KorvelGetPrinterName");

    ~Korvel() {
        if (dll) FreeLibrary(dll);
    }
    bool ok() const {
        return dll && PageSetup && GetMargins && GetPaperSize && GetPaperName && GetOrientation && GetCopies &&
               GetPrinterName;
    }
    template <typename Fn>
    Fn Bind(const char* name) const {
        return dll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name))) : nullptr;
    }

    std::string Margins(int unit) const {
        char buf[64];
        GetMargins(unit, buf);
        return buf;
    }
    std::string PrinterName() const {
        char buf[1024] = {0};
        return GetPrinterName(buf) ? std::string(buf) : std::string("(failed)");
    }
};

std::string DefaultPrinterName() {
    char entry[512] = {0};
    GetProfileStringA("windows", "device", "", entry, sizeof entry);
    std::string name = entry;
    size_t comma = name.find(',');
    return comma == std::string::npos ? name : name.substr(0, comma);
}

// A length the dialog shows, in inches (its text starts with the number).
double ShownInches(const std::string& text) { return std::atof(text.c_str()); }

bool Near(double a, double b) { return a - b < 0.011 && b - a < 0.011; }

// What the helper thread saw in the dialog before it pressed a button.
using Seen = wtest::PageSetupFields;

// Waits for the page-setup dialog, reads it, then presses `button`.
void AnswerPageSetup(Seen* seen, int button) {
    HWND dialog = wtest::WaitForPageSetupDialog(20000);
    if (!dialog) return;
    Sleep(300);  // let the dialog finish filling its fields
    *seen = wtest::ReadPageSetupFields(dialog);
    wtest::ClickButton(dialog, button);
}

}  // namespace

TEST(ps_fresh_queries_answer_from_the_default_a4_printer) {
    BrowserVersionValue version("6.0000");
    REQUIRE(version.ok());
    Korvel k;
    REQUIRE(k.ok());
    char buf[256];
    CHECK_EQ(1, k.GetPaperName(buf));
    CHECK_STR("A4", buf);
    CHECK_EQ(1, k.GetPaperSize(3, buf));
    CHECK_STR("002100|002969", buf);
    CHECK_EQ(1, k.GetOrientation());
    CHECK_EQ(1, k.GetCopies());
    std::string expected = DefaultPrinterName();
    CHECK(!expected.empty());
    CHECK_STR(expected, k.PrinterName());
    CHECK_STR(Env("SUITE_PRINTER_A"), k.PrinterName());
}

TEST(ps_dialog_opens_on_the_given_settings_and_ok_remembers_them) {
    BrowserVersionValue version("6.0000");
    REQUIRE(version.ok());
    const std::string b = Env("SUITE_PRINTER_B");
    REQUIRE(!b.empty());
    Korvel k;
    REQUIRE(k.ok());
    Seen seen;
    int result;
    {
        wtest::Aside answer([&seen] { AnswerPageSetup(&seen, IDOK); });
        result = k.PageSetup("50|50|75|100", "A4", 2, b.c_str());
        CHECK(answer.Join(20000));
    }
    REQUIRE(seen.found);
    wtest::Note("fields: " + seen.left + " " + seen.top + " " + seen.right + " " + seen.bottom);
    CHECK(Near(0.50, ShownInches(seen.left)));
    CHECK(Near(0.75, ShownInches(seen.top)));
    CHECK(Near(0.50, ShownInches(seen.right)));
    CHECK(Near(1.00, ShownInches(seen.bottom)));
    CHECK(seen.landscape);
    CHECK(!seen.portrait);
    CHECK_EQ(1, result);
    CHECK_STR("000050|000050|000075|000100", k.Margins(2));
    CHECK_STR(b, k.PrinterName());
    CHECK_EQ(2, k.GetOrientation());
    char name[64];
    CHECK_EQ(1, k.GetPaperName(name));
    CHECK_STR("A4", name);
    // The size is the dialog's own measure of the paper, in its orientation,
    // not the paper table's (A4 there is 8270 x 11690): within a millimetre of
    // 297 x 210 mm.
    char size[64];
    CHECK_EQ(1, k.GetPaperSize(3, size));
    wtest::Note(std::string("paper size after OK (1/10 mm): ") + size);
    const char* bar = std::strchr(size, '|');
    REQUIRE(bar != nullptr);
    const int width = std::atoi(size), height = std::atoi(bar + 1);
    CHECK(width >= 2960 && width <= 2980);
    CHECK(height >= 2090 && height <= 2110);
}

TEST(ps_cancel_returns_0_and_keeps_what_was_remembered_before_the_dialog) {
    BrowserVersionValue version("6.0000");
    REQUIRE(version.ok());
    const std::string b = Env("SUITE_PRINTER_B");
    REQUIRE(!b.empty());
    Korvel k;
    REQUIRE(k.ok());
    Seen seen;
    int result;
    {
        wtest::Aside answer([&seen] { AnswerPageSetup(&seen, IDCANCEL); });
        result = k.PageSetup("10|20|30|40", "Letter", 2, b.c_str());
        CHECK(answer.Join(20000));
    }
    REQUIRE(seen.found);
    CHECK_EQ(0, result);
    CHECK_STR("000010|000020|000030|000040", k.Margins(2));
    CHECK_STR(b, k.PrinterName());
    CHECK_EQ(2, k.GetOrientation());
    char name[64];
    CHECK_EQ(1, k.GetPaperName(name));
    CHECK_STR("Letter", name);
}

// What a cancelled dialog leaves, step by step, as the paper queries see it:
// the passed paper is remembered as a code only, so the size query works the
// size out from the printer's own paper, turned by the remembered orientation,
// and its code replaces the passed one from then on.
TEST(ps_paper_size_after_a_cancel_comes_from_the_printer_and_replaces_the_passed_paper) {
    BrowserVersionValue version("6.0000");
    REQUIRE(version.ok());
    const std::string b = Env("SUITE_PRINTER_B");
    REQUIRE(!b.empty());
    const wtest::PrinterDefaults own = wtest::ReadPrinterDefaults(b);
    REQUIRE_EQ(DMPAPER_A4, own.paper);
    Korvel k;
    REQUIRE(k.ok());
    Seen seen;
    {
        wtest::Aside answer([&seen] { AnswerPageSetup(&seen, IDCANCEL); });
        CHECK_EQ(0, k.PageSetup("", "Legal", 2, b.c_str()));
        CHECK(answer.Join(20000));
    }
    REQUIRE(seen.found);
    CHECK(seen.landscape);
    char buf[64];
    CHECK_EQ(1, k.GetPaperName(buf));
    CHECK_STR("Legal", buf);
    CHECK_EQ(1, k.GetPaperSize(3, buf));
    CHECK_STR("002969|002100", buf);  // A4, turned for the remembered landscape
    CHECK_EQ(1, k.GetPaperName(buf));
    CHECK_STR("A4", buf);
    // The printer's defaults were never touched.
    const wtest::PrinterDefaults after = wtest::ReadPrinterDefaults(b);
    CHECK_EQ(own.paper, after.paper);
    CHECK_EQ(own.orientation, after.orientation);
}

// ---- a later print request takes the dialog's printer and margins ----

namespace {

typedef int(WINAPI* PrintFn)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);

const char kPageSetupKey[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";

// The browser's page-setup values a print request rewrites (it rewrites only
// values that exist), set to known texts and put back afterwards.
class PageSetupValues {
public:
    PageSetupValues() {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kPageSetupKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        for (const char* name : kNames) {
            Saved saved{name, false, std::string()};
            char buf[1024] = {0};
            DWORD size = sizeof buf - 1, type = 0;
            if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS) {
                saved.existed = true;
                saved.text = buf;
            }
            saved_.push_back(saved);
            Set(name, std::string(name).compare(0, 7, "margin_") == 0 ? "0.250000" : "user text");
        }
    }
    ~PageSetupValues() {
        if (!key_) return;
        for (const Saved& s : saved_) {
            if (s.existed) Set(s.name, s.text);
            else RegDeleteValueA(key_, s.name);
        }
        RegCloseKey(key_);
    }
    bool ok() const { return key_ != nullptr; }
    void Set(const char* name, const std::string& text) {
        RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    }
    std::string Get(const char* name) const {
        char buf[1024] = {0};
        DWORD size = sizeof buf - 1, type = 0;
        if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
            return "(missing)";
        return buf;
    }

private:
    struct Saved {
        const char* name;
        bool existed;
        std::string text;
    };
    static constexpr const char* kNames[] = {"header", "footer", "margin_left", "margin_right", "margin_top",
                                             "margin_bottom"};
    HKEY key_ = nullptr;
    std::vector<Saved> saved_;
};
constexpr const char* PageSetupValues::kNames[];

}  // namespace

// Margins as people write them ("0.3", not "0.300000"): the nearest double,
// times a thousand in double precision, truncated. 0.3 inches is 300
// thousandths; in the x87's extended precision the product would stay just
// under 300 and give 299.
TEST(ps_margins_query_reads_short_decimal_texts_as_their_double) {
    BrowserVersionValue version("6.0000");
    REQUIRE(version.ok());
    PageSetupValues values;
    REQUIRE(values.ok());
    values.Set("margin_left", "0.3");
    values.Set("margin_right", "0.7");
    values.Set("margin_top", "0.29");
    values.Set("margin_bottom", "1.15");
    Korvel k;
    REQUIRE(k.ok());
    CHECK_STR("000030|000070|000029|000115", k.Margins(2));
}

namespace {

std::string TempFile(const char* name) {
    char buf[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, buf);
    return std::string(buf) + name;
}

std::vector<std::string> LogLines(const std::string& log, const std::string& prefix) {
    std::vector<std::string> lines;
    std::string text = wtest::ReadFileText(log);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool Has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// The stand-in browser control registered in the prefix, logging into `log`
// (emptied first).
bool UseStandIn(const std::string& log) {
    HMODULE standin = wtest::LoadBesideExe("standin_browser.dll");
    if (!standin) return false;
    auto reg = wtest::GetExport<HRESULT(WINAPI*)()>(standin, "DllRegisterServer");
    if (!reg || FAILED(reg())) return false;
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("STANDIN_LOG", log.c_str());
    return true;
}

// What a print test starts from: browser 6.0, the user's page-setup values
// set to known texts (put back afterwards), printer B to print on.
struct PrintScene {
    BrowserVersionValue version{"6.0000"};
    PageSetupValues values;
    std::string printer = wtest::PrinterB();
    bool ok() const { return version.ok() && values.ok() && !printer.empty(); }
};

}  // namespace

TEST(print_after_ok_prints_on_the_chosen_printer_with_the_chosen_margins) {
    PrintScene scene;
    REQUIRE(scene.ok());
    const std::string& b = scene.printer;
    const std::string log = TempFile("korvel_pagesetup_standin.log");
    REQUIRE(UseStandIn(log));
    const std::string page = TempFile("korvel_pagesetup_page.html");
    wtest::WriteFileText(page, "<html><head><title>Setup Check</title></head><body><p>Body of Setup Check, printed "
                               "with the margins of the page-setup dialog.</p></body></html>");

    Korvel k;
    REQUIRE(k.ok());
    PrintFn print = wtest::GetExport<PrintFn>(k.dll, "KorvelExecWBPrint");
    REQUIRE(print != nullptr);
    Seen seen;
    int result;
    {
        wtest::Aside answer([&seen] { AnswerPageSetup(&seen, IDOK); });
        result = k.PageSetup("50|50|75|100", "A4", 2, b.c_str());
        CHECK(answer.Join(20000));
    }
    REQUIRE(seen.found);
    REQUIRE_EQ(1, result);

    std::set<std::string> before = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
    CHECK_EQ(1, print(page.c_str(), 0, "", "Setup Header", "Setup Footer", "", 1, 1, ""));
    const std::string pdf = wtest::WaitForNewPdf(wtest::PdfFolderB(), before, 60000);
    CHECK(!pdf.empty());

    // What the browser saw while it printed: printer B, A4, and the dialog's margins.
    std::vector<std::string> printers = LogLines(log, "printer ");
    REQUIRE_EQ(static_cast<size_t>(1), printers.size());
    CHECK(Has(printers[0], "name=\"" + b + "\""));
    CHECK(Has(printers[0], "paper=9"));
    std::vector<std::string> margins = LogLines(log, "pagesetup name=margin_");
    REQUIRE_EQ(static_cast<size_t>(4), margins.size());
    CHECK(Has(margins[0], "margin_left value=\"0.500000\""));
    CHECK(Has(margins[1], "margin_right value=\"0.500000\""));
    CHECK(Has(margins[2], "margin_top value=\"0.750000\""));
    CHECK(Has(margins[3], "margin_bottom value=\"1.000000\""));
    // The request put the user's values back.
    CHECK_STR("0.250000", scene.values.Get("margin_left"));

    // The PDF is checked with poppler by the script that ran this program.
    const std::string manifest = wtest::Env("PAGESETUP_MANIFEST");
    if (!manifest.empty() && !pdf.empty())
        wtest::WriteFileText(manifest, pdf.substr(pdf.find_last_of('\\') + 1) + "\n");
    DeleteFileA(page.c_str());
}

// A cancelled dialog leaves the passed paper and printer remembered: a request
// with nothing of its own prints with them. After the size query the paper is
// the printer's own again (see the "ps_paper_size_after_a_cancel" test).
TEST(print_after_cancel_uses_the_passed_paper_until_the_size_query_replaces_it) {
    PrintScene scene;
    REQUIRE(scene.ok());
    const std::string& b = scene.printer;
    const std::string log = TempFile("korvel_pagesetup_cancel.log");
    REQUIRE(UseStandIn(log));
    const std::string page = TempFile("korvel_pagesetup_cancel.html");
    wtest::WriteFileText(page, "<html><head><title>Cancel Check</title></head><body><p>Cancel Check</p></body></html>");

    Korvel k;
    REQUIRE(k.ok());
    PrintFn print = wtest::GetExport<PrintFn>(k.dll, "KorvelExecWBPrint");
    REQUIRE(print != nullptr);
    Seen seen;
    {
        wtest::Aside answer([&seen] { AnswerPageSetup(&seen, IDCANCEL); });
        CHECK_EQ(0, k.PageSetup("", "Legal", 2, b.c_str()));
        CHECK(answer.Join(20000));
    }
    REQUIRE(seen.found);

    const int papers[] = {DMPAPER_LEGAL, DMPAPER_A4};
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            char size[64];
            CHECK_EQ(1, k.GetPaperSize(2, size));
        }
        DeleteFileA(log.c_str());
        std::set<std::string> before = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
        CHECK_EQ(1, print(page.c_str(), 0, "", "", "", "", 1, 1, ""));
        CHECK(!wtest::WaitForNewPdf(wtest::PdfFolderB(), before, 60000).empty());
        std::vector<std::string> printers = LogLines(log, "printer ");
        REQUIRE_EQ(static_cast<size_t>(1), printers.size());
        wtest::Note(printers[0]);
        CHECK(Has(printers[0], "name=\"" + b + "\""));
        // The request's own orientation (portrait), the remembered paper.
        CHECK(Has(printers[0], "orientation=1 paper=" + std::to_string(papers[round])));
    }
    DeleteFileA(page.c_str());
    DeleteFileA(log.c_str());
}

WTEST_MAIN()
