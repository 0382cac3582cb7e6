// What the host tests rely on in the environment: Wine sees both PDF
// printers, printer A is the default, and a job printed on either lands as a
// complete PDF in that printer's folder and not in the other's.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"

namespace {

// Asks twice: the first call, with no buffer, only reports the bytes needed, and the second fills
// a buffer of that size. Any failure, such as the list outgrowing the buffer between the calls,
// gives an empty list.
std::vector<std::string> LocalPrinters() {
    std::vector<std::string> names;
    DWORD need = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &need, &count);
    if (!need) return names;
    // Sized in bytes, not entries: the strings that the structures point to lie in this buffer
    // too, so names are copied out before it goes.
    std::vector<BYTE> buf(need);
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), need, &need, &count)) return names;
    const PRINTER_INFO_2A* info = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
    for (DWORD i = 0; i < count; ++i)
        if (info[i].pPrinterName) names.push_back(info[i].pPrinterName);
    return names;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
        if (x == s) return true;
    return false;
}

// Prints one page with `line` on `printer`; true when the spooler took it.
bool PrintLine(const std::string& printer, const std::string& title, const std::string& line) {
    HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, nullptr);
    if (!dc) return false;
    DOCINFOA doc = {};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = title.c_str();
    // Each step runs only if the one before it succeeded.
    bool ok = StartDocA(dc, &doc) > 0 && StartPage(dc) > 0 &&
              TextOutA(dc, 200, 200, line.c_str(), static_cast<int>(line.size())) && EndPage(dc) > 0;
    // EndDoc stands left of && so that it is called even after a failed step; the earlier failure
    // still makes the result false.
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    return ok;
}

}  // namespace

TEST(environment_names_two_printers_and_their_folders) {
    CHECK(!wtest::PrinterA().empty());
    CHECK(!wtest::PrinterB().empty());
    CHECK(wtest::PrinterA() != wtest::PrinterB());
    CHECK(GetFileAttributesA(wtest::PdfFolderA().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    CHECK(GetFileAttributesA(wtest::PdfFolderB().c_str()) != INVALID_FILE_ATTRIBUTES);
}

TEST(wine_sees_both_printers) {
    const std::vector<std::string> names = LocalPrinters();
    CHECK(Has(names, wtest::PrinterA()));
    CHECK(Has(names, wtest::PrinterB()));
    if (!Has(names, wtest::PrinterA()) || !Has(names, wtest::PrinterB()))
        for (const std::string& n : names) wtest::Note("printer: " + n);
}

TEST(printer_a_is_the_default) {
    char name[512] = {0};
    // Passed in as the buffer's capacity in characters; the call fails if the name does not fit.
    DWORD size = sizeof name;
    REQUIRE(GetDefaultPrinterA(name, &size));
    CHECK_STR(wtest::PrinterA(), name);
}

TEST(a_job_lands_as_pdf_in_its_printers_folder) {
    struct Case {
        std::string printer, own, other;
        const char* letter;
    };
    const Case cases[] = {
        {wtest::PrinterA(), wtest::PdfFolderA(), wtest::PdfFolderB(), "A"},
        {wtest::PrinterB(), wtest::PdfFolderB(), wtest::PdfFolderA(), "B"},
    };
    for (const Case& c : cases) {
        // Both folders are listed before printing, so PDFs of earlier jobs are not taken for this
        // one. Listing them afresh for each case matters too: by printer B's turn, A's new PDF is
        // already in the "other" folder and must count as old.
        const std::set<std::string> ownBefore = wtest::FilesIn(c.own, "*.pdf");
        const std::set<std::string> otherBefore = wtest::FilesIn(c.other, "*.pdf");
        // The tick count sets this run's mark apart from those of earlier runs.
        const std::string mark = std::string("rig check ") + c.letter + " " + std::to_string(GetTickCount());
        REQUIRE(PrintLine(c.printer, mark, mark));
        // PrintLine has already called EndDoc, so the time noted covers only the wait for the
        // finished PDF.
        const DWORD start = GetTickCount();
        const std::string pdf = wtest::WaitForNewPdf(c.own, ownBefore, 30000);
        CHECK(!pdf.empty());
        if (pdf.empty()) continue;
        wtest::Note(std::string("printer ") + c.letter + ": complete PDF " + std::to_string(GetTickCount() - start) +
                    " ms after EndDoc: " + pdf);
        CHECK(wtest::ReadFileText(pdf).compare(0, 5, "%PDF-") == 0);
        // Compared only once the job's own PDF is complete; a stray copy arriving later would go
        // unnoticed.
        CHECK(wtest::FilesIn(c.other, "*.pdf") == otherBefore);
        // The shell side reads the text back out of the PDF.
        std::printf("PDF-TEXT %s|%s\n", pdf.c_str(), mark.c_str());
    }
}

WTEST_MAIN()
