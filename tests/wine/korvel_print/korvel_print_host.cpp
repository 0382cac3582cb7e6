// KorvelPrint.exe run as a script runs it: a process of its own with its
// arguments, its exit code and its output read back, next to the real
// Korvel.dll with the stand-in browser control and the PDF printers. The PDFs
// it prints are named in a manifest that check_command_pdfs.py reads with poppler.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"
#include "tests/wine/reliability/user_state.h"

namespace {

using reliability::UserState;

struct Run {
  DWORD exit_code = 0xFFFFFFFF;
  std::string out;  // without carriage returns
  std::string err;
};

std::string WithoutCr(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// One argument as the C runtime splits a command line.
std::string Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  return out.append(backslashes * 2, '\\') + "\"";
}

std::string TempFolder(const std::string& name) {
  char buf[MAX_PATH] = {0};
  GetTempPathA(MAX_PATH, buf);
  std::string folder = std::string(buf) + name;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

HANDLE InheritableFile(const std::string& path) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
}

// A program started with its output going to files, until it is waited for.
struct Started {
  PROCESS_INFORMATION pi = {};
  bool started = false;
  std::string exe, out_path, err_path;
};

// Starts `exe` with `args` (UTF-8, passed as the Unicode command line a
// script's shell passes) in `cwd`, its output going to files and its input
// read from the file `input` (else this program's). `runs` names the folder
// of its captured output: two runs at once need two.
Started StartProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd = "",
                     const std::string& input = "", const std::string& runs = "korvel_print_runs") {
  Started s;
  s.exe = exe;
  const std::string folder = TempFolder(runs);
  s.out_path = folder + "\\out.txt";
  s.err_path = folder + "\\err.txt";
  HANDLE out = InheritableFile(s.out_path), err = InheritableFile(s.err_path);
  HANDLE in = nullptr;
  if (!input.empty()) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    in = CreateFileW(Utf16FromUtf8(input).c_str(), GENERIC_READ, FILE_SHARE_READ, &sa, OPEN_EXISTING, 0, nullptr);
  }
  std::string line = Quote(exe);
  for (const std::string& a : args) line += " " + Quote(a);
  WideText mutable_line = Utf16FromUtf8(line);
  mutable_line.push_back(0);
  const WideText wide_exe = Utf16FromUtf8(exe), wide_cwd = Utf16FromUtf8(cwd);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in ? in : GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  s.started = CreateProcessW(wide_exe.c_str(), &mutable_line[0], nullptr, nullptr, TRUE, 0, nullptr,
                             cwd.empty() ? nullptr : wide_cwd.c_str(), &si, &s.pi) != FALSE;
  CloseHandle(out);
  CloseHandle(err);
  if (in) CloseHandle(in);
  return s;
}

// Waits for a started program, bounded, and reads what it wrote.
Run FinishProgram(Started* s) {
  Run run;
  if (!s->started) {
    run.err = "(could not start " + s->exe + ")";
    return run;
  }
  if (WaitForSingleObject(s->pi.hProcess, 120000) != WAIT_OBJECT_0) {
    TerminateProcess(s->pi.hProcess, 99);
    WaitForSingleObject(s->pi.hProcess, 10000);
    run.err = "(timed out) ";
  }
  GetExitCodeProcess(s->pi.hProcess, &run.exit_code);
  CloseHandle(s->pi.hThread);
  CloseHandle(s->pi.hProcess);
  s->started = false;
  run.out = WithoutCr(wtest::ReadFileText(s->out_path));
  run.err += WithoutCr(wtest::ReadFileText(s->err_path));
  return run;
}

Run RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd = "",
               const std::string& input = "", const std::string& runs = "korvel_print_runs") {
  Started s = StartProgram(exe, args, cwd, input, runs);
  return FinishProgram(&s);
}

// Files and folders under names of any script (UTF-8).
bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(Utf16FromUtf8(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}
bool WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileW(Utf16FromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
  return ok && put == bytes.size();
}

// A UTF-8 text as UTF-16 bytes of either order, after its mark.
std::string Utf16Bytes(const std::string& utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (WCHAR unit : Utf16FromUtf8(utf8)) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

std::string KorvelPrint() { return wtest::ExeFolder() + "KorvelPrint.exe"; }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The stand-in browser control's log of one run, and its lines of one kind.
std::string LogPath() { return TempFolder("korvel_print_runs") + "\\standin.log"; }
std::vector<std::string> LogLines(const std::string& prefix) {
  std::vector<std::string> lines;
  const std::string text = WithoutCr(wtest::ReadFileText(LogPath()));
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string ToLower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}
// A text as the stand-in's log quotes it (backslashes and quotes escaped).
std::string Logged(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
  return out;
}

// Every setting the user had before is as it was.
void CheckUnchanged(const UserState& before) {
  const std::vector<std::string> was = before.Lines(), now = UserState::Read().Lines();
  REQUIRE_EQ(was.size(), now.size());
  for (size_t i = 0; i < was.size(); ++i) CHECK_STR(was[i], now[i]);
}

// The user's known settings (page setup 0.5 inch and texts of their own,
// printer A the default, both printers portrait on Letter), the browser's
// version and the stand-in registered; the stand-in prints real pages and
// logs to a fresh file.
void Arrange() {
  REQUIRE(reliability::ArrangeUser());
  SetEnvironmentVariableA("STANDIN_INSTANT", nullptr);
  SetEnvironmentVariableA("STANDIN_LOG", LogPath().c_str());
  DeleteFileA(LogPath().c_str());
}

// The same, with both printers on their driver's defaults (A4 portrait).
// Under Wine the first DocumentPropertiesA of a process stores the driver's
// defaults as the printer's own; the queries of another process (show,
// setup) would otherwise change the Letter that Arrange sets.
void ArrangeOnDriverDefaults() {
  Arrange();
  REQUIRE(reliability::SetDefaultsOf(wtest::PrinterA(), DMORIENT_PORTRAIT, DMPAPER_A4));
  REQUIRE(reliability::SetDefaultsOf(wtest::PrinterB(), DMORIENT_PORTRAIT, DMPAPER_A4));
}

// What show writes for the settings ArrangeOnDriverDefaults leaves: the
// page setup's half inch, the A4 of the table in portrait, printer A.
std::string UserSettingsShown() {
  return "margins: 000050|000050|000050|000050\n"
         "paper_size: 000827|001169\n"
         "paper_name: A4\n"
         "orientation: 1\n"
         "copies: 1\n"
         "printer: " + wtest::PrinterA() + "\n";
}

// A folder whose name holds a blank, with pages a script would print by
// their relative names.
std::string PagesFolder() {
  const std::string folder = TempFolder("korvel print pages");
  const std::string body =
      " is printed by KorvelPrint through the library with the settings of its command line, and this sentence "
      "runs on long enough to be wrapped at the right margin of the page more than once, so that the place of "
      "that margin shows in where the lines end. It goes on with a few more words of no weight, and then a few "
      "more, so that one of its many lines is sure to end within a short word of that margin on a wide page.";
  const struct {
    const char* file;
    const char* title;
  } pages[] = {{"report.html", "Settings Page"}, {"first page.html", "First Page"}, {"second.html", "Second Page"}};
  for (const auto& p : pages)
    wtest::WriteFileText(folder + "\\" + p.file, std::string("<html><head><title>") + p.title +
                                                    "</title></head><body><p>Body of " + p.title + body +
                                                    "</p></body></html>");
  return folder;
}

// Waits for `count` new PDFs of a printer and names each in the manifest.
int CollectPdfs(const std::string& test, char which, std::set<std::string> before, int count) {
  const std::string folder = which == 'A' ? wtest::PdfFolderA() : wtest::PdfFolderB();
  const std::string manifest = wtest::Env("PRINT_MANIFEST");
  int found = 0;
  for (; found < count; ++found) {
    const std::string pdf = wtest::WaitForNewPdf(folder, before, 60000);
    if (pdf.empty()) break;
    const std::string name = pdf.substr(pdf.find_last_of('\\') + 1);
    before.insert(name);
    if (manifest.empty()) continue;
    HANDLE h = CreateFileA(manifest.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    const std::string line = test + " " + which + " " + name + "\n";
    DWORD put = 0;
    WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
    CloseHandle(h);
  }
  return found;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) line += "[" + a + "] ";
  return line;
}

}  // namespace

TEST(kp_version_and_help_need_no_library) {
  const std::string alone = TempFolder("korvel_print_alone");
  REQUIRE(CopyFileA(KorvelPrint().c_str(), (alone + "\\KorvelPrint.exe").c_str(), FALSE));
  Run version = RunProgram(alone + "\\KorvelPrint.exe", {"--version"});
  CHECK_EQ(0u, version.exit_code);
  CHECK_STR("KorvelPrint " KORVEL_PRINT_TEST_VERSION "\n", version.out);
  Run help = RunProgram(alone + "\\KorvelPrint.exe", {"--help"});
  CHECK_EQ(0u, help.exit_code);
  CHECK(Has(help.out, "usage: KorvelPrint print   [options] ADDRESS...\n"));
  CHECK(Has(help.out, "B5(JIS) Transverse"));
  CHECK_STR("", help.err);
}

TEST(kp_its_command_line_splits_as_the_runtimes_argv) {
  // Command lines as a shell or a scheduled task writes them: KorvelPrint
  // splits its Unicode command line itself, and must find the words the
  // runtime's argv has.
  const std::string exe = wtest::ExeFolder() + "argv_agreement.exe";
  const char* const lines[] = {
      "print a.html",
      "  print \t a.html  ",
      "print --header \"Page &p of &P\" \"first page.html\"",
      "--header=\"a b\"c",
      "\"\" a \"\"",
      "C:\\dir\\ a\\\\b",
      "a\\\"b",
      "a\\\\\"b c\"",
      "a\\\\\\\"b",
      "\"C:\\dir\\\\\"",
      "\"C:\\dir\\\" x",
      "\"a\"\"b\"",
      "\"a\"\"b c\"",
      "a\"b\"\" c d",
      "\"a b",
      "a\"b\"c d",
  };
  for (const char* args : lines) {
    wtest::Note(args);
    const std::string runs = TempFolder("korvel_print_runs");
    HANDLE out = InheritableFile(runs + "\\argv.txt");
    WideText line = Utf16FromUtf8("\"" + exe + "\" " + args);
    line.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    const BOOL started = CreateProcessW(Utf16FromUtf8(exe).c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &si, &pi);
    CloseHandle(out);
    REQUIRE(started);
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code != 0) wtest::Note(WithoutCr(wtest::ReadFileText(runs + "\\argv.txt")));
    CHECK_EQ(0u, code);
  }
}

TEST(kp_every_usage_error_gives_2_and_changes_nothing) {
  Arrange();
  const UserState before = UserState::Read();
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command 'frobnicate' (print, preview, setup, show, printers, papers or journal)"},
      {{"print"}, "print: no address given"},
      {{"print", "--bogus", "a.html"}, "unknown option '--bogus'"},
      {{"print", "a.html", "--copies"}, "--copies needs a value"},
      {{"print", "--printer", "--landscape", "a.html"}, "--printer needs a value"},
      {{"print", "--copies", "0", "a.html"}, "--copies: '0' is below 1"},
      {{"print", "--copies", "two", "a.html"}, "--copies: 'two' is not a whole number"},
      {{"print", "--margins", "0.5,0.5,-0.25,0.5", "a.html"}, "--margins: '-0.25' is negative"},
      {{"print", "--margins", "0.5,half,0.5,0.5", "a.html"}, "--margins: 'half' is not a number of inches"},
      {{"print", "--margins", "0.5,0.5,0.5", "a.html"}, "--margins: expected four values L,R,T,B in inches, got 3"},
      {{"print", "--paper", "A6", "a.html"}, "--paper: 'A6' is not a paper name (KorvelPrint --help lists them)"},
      {{"preview", "--copies", "2", "a.html"}, "--copies is not an option of preview"},
      {{"setup", "a.html"}, "setup takes no address ('a.html')"},
      {{"setup", "--margins", "1,1,1,x"}, "--margins: 'x' is not a number of inches"},
      {{"show", "--unit", "4"}, "--unit: '4' is not 1, 2 or 3"},
      {{"print", "--timeout", "soon", "a.html"}, "--timeout: 'soon' is not a whole number of seconds"},
  };
  for (const auto& c : cases) {
    wtest::Note(Joined(c.args));
    Run run = RunProgram(KorvelPrint(), c.args);
    CHECK_EQ(2u, run.exit_code);
    CHECK_STR(std::string("KorvelPrint: ") + c.error, FirstLine(run.err));
    CHECK(Has(run.err, "\nusage: KorvelPrint print   [options] ADDRESS...\n"));
    CHECK_STR("", run.out);
  }
  // Nothing reached the browser control, and every setting is as it was.
  CHECK_STR("", wtest::ReadFileText(LogPath()));
  CheckUnchanged(before);
}

TEST(kp_without_korvel_dll_beside_it_names_the_file) {
  const std::string alone = TempFolder("korvel_print_alone");
  REQUIRE(CopyFileA(KorvelPrint().c_str(), (alone + "\\KorvelPrint.exe").c_str(), FALSE));
  DeleteFileA((alone + "\\Korvel.dll").c_str());
  // A usage error is found before the library is looked for.
  Run usage = RunProgram(alone + "\\KorvelPrint.exe", {"print", "--copies", "0", "a.html"});
  CHECK_EQ(2u, usage.exit_code);
  // The program's folder, not the current one, is where it looks: a
  // Korvel.dll in the current folder is not taken.
  Run run = RunProgram(alone + "\\KorvelPrint.exe", {"show"}, wtest::ExeFolder());
  CHECK_EQ(1u, run.exit_code);
  CHECK_STR("", run.out);
  CHECK(Has(run.err, "KorvelPrint: cannot load " + alone + "\\Korvel.dll (error 126: "));
}

TEST(kp_a_korvel_dll_without_the_export_names_it) {
  const std::string other = TempFolder("korvel_print_other_dll");
  REQUIRE(CopyFileA(KorvelPrint().c_str(), (other + "\\KorvelPrint.exe").c_str(), FALSE));
  // Another library under the name Korvel.dll: it loads, its exports are not the library's.
  REQUIRE(CopyFileA((wtest::ExeFolder() + "Drubel.dll").c_str(), (other + "\\Korvel.dll").c_str(), FALSE));
  Run show = RunProgram(other + "\\KorvelPrint.exe", {"show"});
  CHECK_EQ(1u, show.exit_code);
  CHECK_STR("KorvelPrint: " + other + "\\Korvel.dll has no export KorvelGetMarginsW\n", show.err);
  // Files that are there: the checks pass, then the export is looked for.
  const std::string pages = PagesFolder();
  Run print = RunProgram(other + "\\KorvelPrint.exe", {"print", "report.html", "second.html"}, pages);
  CHECK_EQ(1u, print.exit_code);
  CHECK_STR("KorvelPrint: " + other + "\\Korvel.dll has no export KorvelExecWBPrintW\n", print.err);
}

TEST(kp_show_prints_what_the_six_queries_return) {
  ArrangeOnDriverDefaults();
  const UserState before = UserState::Read();
  Run run = RunProgram(KorvelPrint(), {"show"});
  CHECK_EQ(0u, run.exit_code);
  CHECK_STR(UserSettingsShown(), run.out);
  CHECK_STR("", run.err);
  Run mm = RunProgram(KorvelPrint(), {"show", "--unit", "3"});
  CHECK_EQ(0u, mm.exit_code);
  CHECK_STR("margins: 000127|000127|000127|000127", FirstLine(mm.out));
  CHECK(Has(mm.out, "\npaper_size: 002100|002969\n"));
  CheckUnchanged(before);
}

TEST(kp_print_with_every_setting_gives_two_pdfs) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  const std::set<std::string> pdfs = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
  // The page by its name relative to the current folder, as a script gives it.
  Run run = RunProgram(KorvelPrint(),
                       {"print", "--printer", wtest::PrinterB(), "--paper", "legal", "--landscape", "--margins",
                        "0.5,1,0.75,1.25", "--header", "KorvelPrint Header &p of &P", "--footer",
                        "KorvelPrint Footer &w", "--copies", "2", "report.html"},
                       folder);
  CHECK_EQ(0u, run.exit_code);
  CHECK_STR("printed " + folder + "\\report.html on " + wtest::PrinterB() + " (Legal, landscape, 2 copies)\n",
            run.out);
  CHECK_STR("", run.err);
  CHECK_EQ(2, CollectPdfs("settings", 'B', pdfs, 2));
  // What the browser was given: the absolute path, printer B with Legal
  // landscape, the margins in inches, header and footer.
  std::vector<std::string> navigate = LogLines("navigate ");
  REQUIRE_EQ(static_cast<size_t>(1), navigate.size());
  CHECK(Has(navigate[0], "address=\"" + Logged(folder + "\\report.html") + "\""));
  std::vector<std::string> printers = LogLines("printer ");
  REQUIRE(!printers.empty());
  CHECK(Has(printers[0], "name=\"" + wtest::PrinterB() + "\" orientation=2 paper=5"));
  std::vector<std::string> setup = LogLines("pagesetup ");
  REQUIRE(setup.size() >= 6u);
  CHECK(Has(setup[0], "margin_left value=\"0.500000\""));
  CHECK(Has(setup[1], "margin_right value=\"1.000000\""));
  CHECK(Has(setup[2], "margin_top value=\"0.750000\""));
  CHECK(Has(setup[3], "margin_bottom value=\"1.250000\""));
  CHECK(Has(setup[4], "header value=\"KorvelPrint Header &p of &P\""));
  CHECK(Has(setup[5], "footer value=\"KorvelPrint Footer &w\""));
  // ... and the user's settings are back.
  CheckUnchanged(before);
}

TEST(kp_print_of_two_local_paths_with_blanks_gives_two_pages) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  const std::set<std::string> pdfs = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  // Both names become absolute paths with a blank (the folder's, and the
  // first file's own); each is a request of its own and reaches the library
  // whole. The user's own margins stay (none given); paper, header and
  // footer hold for both.
  Run run = RunProgram(KorvelPrint(), {"print", "--paper", "Letter", "--header", "KorvelPrint List &p", "--footer",
                                       "KorvelPrint List Footer", "first page.html", folder + "\\second.html"},
                       folder);
  CHECK_EQ(0u, run.exit_code);
  CHECK_STR("printed " + folder + "\\first page.html on " + wtest::PrinterA() + " (Letter, portrait, 1 copy)\n"
            "printed " + folder + "\\second.html on " + wtest::PrinterA() + " (Letter, portrait, 1 copy)\n",
            run.out);
  CHECK_STR("", run.err);
  CHECK_EQ(2, CollectPdfs("list", 'A', pdfs, 2));
  std::vector<std::string> navigate = LogLines("navigate ");
  REQUIRE_EQ(static_cast<size_t>(2), navigate.size());
  CHECK(Has(navigate[0], "address=\"" + Logged(folder + "\\first page.html") +
                             "\" result=ok source=file title=\"First Page\""));
  CHECK(Has(navigate[1], "address=\"" + Logged(folder + "\\second.html") +
                             "\" result=ok source=file title=\"Second Page\""));
  CheckUnchanged(before);
}

TEST(kp_preview_shows_the_page_with_its_settings) {
  Arrange();
  const std::string folder = PagesFolder();
  bool closed = false;
  Run run;
  {
    wtest::Aside close([&closed] {
      HWND preview = wtest::WaitForTopWindow("Stand-In Print Preview", 60000, false);
      if (preview) closed = PostMessageA(preview, WM_CLOSE, 0, 0) != 0;
    });
    run = RunProgram(KorvelPrint(), {"preview", "--printer", wtest::PrinterB(), "--paper", "A5", "--landscape",
                                     folder + "\\report.html"});
    CHECK(close.Join(10000));
  }
  CHECK(closed);
  CHECK_EQ(0u, run.exit_code);
  CHECK_STR("previewed " + folder + "\\report.html on " + wtest::PrinterB() + " (A5, landscape)\n", run.out);
  CHECK_STR("", run.err);
  std::vector<std::string> printers = LogLines("preview-printer ");
  REQUIRE_EQ(static_cast<size_t>(1), printers.size());
  CHECK(Has(printers[0], "name=\"" + wtest::PrinterB() + "\" orientation=2 paper=11"));
}

namespace {

// Finds the page-setup dialog of the other process, reads it, chooses a left
// margin of 1.25 inch and a bottom one of 0.6, and confirms.
void ChooseInPageSetup(wtest::PageSetupFields* shown) {
  HWND dialog = wtest::WaitForPageSetupDialog(30000, false);
  if (!dialog) return;
  Sleep(300);  // let it fill its fields
  *shown = wtest::ReadPageSetupFields(dialog);
  wtest::SetControlText(dialog, edt4, "1.25");
  wtest::SetControlText(dialog, edt7, "0.6");
  Sleep(300);
  wtest::ClickButton(dialog, IDOK);
}

}  // namespace

TEST(kp_setup_prints_the_chosen_values_and_changes_nothing_stored) {
  ArrangeOnDriverDefaults();
  const UserState before = UserState::Read();
  wtest::PageSetupFields shown;
  Run run;
  {
    wtest::Aside answer([&shown] { ChooseInPageSetup(&shown); });
    run = RunProgram(KorvelPrint(), {"setup", "--printer", wtest::PrinterB(), "--paper", "a4", "--landscape",
                                     "--margins", "0.5,0.5,0.75,1"});
    CHECK(answer.Join(10000));
  }
  REQUIRE(shown.found);
  wtest::Note("shown: " + shown.left + " " + shown.top + " " + shown.right + " " + shown.bottom);
  CHECK_EQ(0.5, std::atof(shown.left.c_str()));
  CHECK_EQ(0.75, std::atof(shown.top.c_str()));
  CHECK_EQ(0.5, std::atof(shown.right.c_str()));
  CHECK_EQ(1.0, std::atof(shown.bottom.c_str()));
  CHECK(shown.landscape);
  CHECK_EQ(0u, run.exit_code);
  CHECK_STR("", run.err);
  // The dialog's paper size is its own measure of A4 (8.26 by 11.69 inches).
  CHECK_STR("margins: 000125|000050|000075|000060\n"
            "paper_size: 001169|000826\n"
            "paper_name: A4\n"
            "orientation: 2\n"
            "copies: 1\n"
            "printer: " + wtest::PrinterB() + "\n",
            run.out);
  // The dialog's choices lived in that process only: a later call sees the
  // user's own settings, which the dialog left as they were.
  Run later = RunProgram(KorvelPrint(), {"show"});
  CHECK_EQ(0u, later.exit_code);
  CHECK_STR(UserSettingsShown(), later.out);
  CheckUnchanged(before);
}

namespace {

// The PDFs of both printers, to tell which appeared.
struct PdfsNow {
  std::set<std::string> a = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  std::set<std::string> b = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
};
// "none", or "A:name B:name ..." for the PDFs that are new since `before`.
std::string NewPdfs(const PdfsNow& before) {
  const PdfsNow now;
  std::string out;
  for (const std::string& n : now.a)
    if (!before.a.count(n)) out += "A:" + n + " ";
  for (const std::string& n : now.b)
    if (!before.b.count(n)) out += "B:" + n + " ";
  return out.empty() ? "none" : out;
}

// One row of the closing note's table: what was run, the exit code, the
// one line on standard error and which PDFs appeared.
void NoteRow(const std::vector<std::string>& args, const Run& run, const std::string& pdfs) {
  std::string line = "KorvelPrint";
  for (const std::string& a : args) line += " " + Quote(a);
  wtest::Note("| `" + line + "` | " + std::to_string(run.exit_code) + " | `" + FirstLine(run.err) + "` | " + pdfs +
              " |");
}

}  // namespace

TEST(kp_what_the_machine_lacks_is_refused_before_anything_prints) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  const std::string report = folder + "\\report.html";
  const std::string a = wtest::PrinterA(), b = wtest::PrinterB();
  const PdfsNow pdfs;
  const std::string installed = "installed: ";
  const struct {
    std::vector<std::string> args;
    std::string error;   // the first line on standard error, or its start when `whole` is false
    bool whole;
  } cases[] = {
      {{"print", "--printer", "Office LaserJet", "report.html"},
       "KorvelPrint: --printer: no printer 'Office LaserJet' is installed; installed: ", false},
      // a name cut short is no printer's
      {{"print", "--printer", b.substr(0, b.rfind('_')), "report.html"},
       "KorvelPrint: --printer: no printer '" + b.substr(0, b.rfind('_')) + "' is installed; installed: ", false},
      {{"preview", "--printer", b + "x", "report.html"},
       "KorvelPrint: --printer: no printer '" + b + "x' is installed; installed: ", false},
      {{"setup", "--printer", "Office LaserJet"},
       "KorvelPrint: --printer: no printer 'Office LaserJet' is installed; installed: ", false},
      {{"papers", "--printer", "Office LaserJet"},
       "KorvelPrint: --printer: no printer 'Office LaserJet' is installed; installed: ", false},
      {{"print", "nosuch.html"}, "KorvelPrint: print: no file 'nosuch.html' (" + folder + "\\nosuch.html)", true},
      // in a list too, before the first page prints
      {{"print", "report.html", "first page.html", "nosuch.html"},
       "KorvelPrint: print: no file 'nosuch.html' (" + folder + "\\nosuch.html)", true},
      {{"preview", folder}, "KorvelPrint: preview: '" + folder + "' is a folder, not a file (" + folder + ")", true},
      {{"print", "-"},
       "KorvelPrint: print: '-' is no address: KorvelPrint reads no page from standard input (--from - reads "
       "addresses from it)",
       true},
      {{"print", "/printer:B", "report.html"},
       "KorvelPrint: print: '/printer:B' is no file, and KorvelPrint's options start with --", true},
      // a share on no server is a missing file, not another program's option
      {{"print", "//nosuchserver/share/page.html"},
       "KorvelPrint: print: no file '//nosuchserver/share/page.html' (\\\\nosuchserver\\share\\page.html)", true},
      {{"print", "\\\\nosuchserver\\share\\page.html"},
       "KorvelPrint: print: no file '\\\\nosuchserver\\share\\page.html' (\\\\nosuchserver\\share\\page.html)",
       true},
      {{"print", "--printer", b, "--paper", "A5 Extra", "report.html"},
       "KorvelPrint: --paper: 'A5 Extra' is not a paper of '" + b + "'; it has 'A3', 'A4', 'A5', ", false},
      {{"print", "--paper", "A4", "--margins", "5,5,6,6", "report.html"},
       "KorvelPrint: --margins: left and right (10.00 inches together) leave no room across A4 in portrait (8.27 "
       "inches wide)",
       true},
      // without --paper: the printer's own (Letter, as arranged)
      {{"print", "--landscape", "--margins", "0.5,0.5,4,4.5", "report.html"},
       "KorvelPrint: --margins: top and bottom (8.50 inches together) leave no room down Letter in landscape (8.50 "
       "inches high)",
       true},
      {{"print", "--from", "nosuch.txt"}, "KorvelPrint: --from: cannot read 'nosuch.txt' (error 2: ", false},
  };
  for (const auto& c : cases) {
    Run run = RunProgram(KorvelPrint(), c.args, folder);
    NoteRow(c.args, run, NewPdfs(pdfs));
    CHECK_EQ(2u, run.exit_code);
    if (c.whole) CHECK_STR(c.error, FirstLine(run.err));
    else CHECK_STR(c.error, FirstLine(run.err).substr(0, c.error.size()));
    CHECK(Has(run.err, "\nusage: KorvelPrint print   [options] ADDRESS...\n"));
    CHECK_STR("", run.out);
  }
  // The list of installed printers names both of ours.
  Run printer = RunProgram(KorvelPrint(), {"print", "--printer", "Office LaserJet", "report.html"}, folder);
  CHECK(Has(FirstLine(printer.err), "'" + a + "'"));
  CHECK(Has(FirstLine(printer.err), "'" + b + "'"));
  // Nothing reached the browser control, nothing printed, every setting is as it was.
  CHECK_STR("", wtest::ReadFileText(LogPath()));
  Sleep(2000);
  CHECK_STR("none", NewPdfs(pdfs));
  CheckUnchanged(before);
}

TEST(kp_printers_and_papers_list_what_the_machine_has) {
  ArrangeOnDriverDefaults();
  Run printers = RunProgram(KorvelPrint(), {"printers"});
  CHECK_EQ(0u, printers.exit_code);
  CHECK_STR("", printers.err);
  CHECK(Has("\n" + printers.out, "\n* " + wtest::PrinterA() + "\n"));  // the default
  CHECK(Has("\n" + printers.out, "\n  " + wtest::PrinterB() + "\n"));
  Run papers = RunProgram(KorvelPrint(), {"papers", "--printer", ToLower(wtest::PrinterB())});
  CHECK_EQ(0u, papers.exit_code);
  CHECK_STR("", papers.err);
  wtest::Note("papers: " + papers.out);
  for (const char* paper : {"A4\n", "A5\n", "Letter\n", "Legal\n"}) CHECK(Has("\n" + papers.out, std::string("\n") + paper));
  CHECK(!Has(papers.out, "A5 Extra"));
  // Without --printer: the default printer's.
  Run own = RunProgram(KorvelPrint(), {"papers"});
  CHECK_EQ(0u, own.exit_code);
  CHECK_STR(papers.out, own.out);
}

// A record of the library's journal written as the library writes it (four
// bytes a number, lowest first; a text as its length and its bytes): the
// defaults of a printer that "devices" lists but that cannot be opened, so
// that it stays pending.
std::string Le(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}
std::string LenText(const std::string& t) { return Le(static_cast<uint32_t>(t.size())) + t; }
const char kJournalPath[] = "Software\\Ostrova Quenby\\Korvel\\Journal v3";

bool JournalKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST(kp_journal_lists_a_pending_record_and_drops_it_when_confirmed) {
  Arrange();
  Run empty = RunProgram(KorvelPrint(), {"journal"});
  CHECK_EQ(0u, empty.exit_code);
  CHECK_STR("journal: nothing to put back\n", empty.out);
  WriteProfileStringA("devices", "Ghost Printer", "winspool,Ne09:");
  // Today's layout: the envelope (mark, version 3, kind 3, the printer, the
  // request, pending), the user's and the request's orientation and paper
  // (form, type, the mask and the two members), no value adopted.
  const std::string record = Le(0x524A4B51) + Le(3) + Le(3) + LenText("Ghost Printer") + Le(7) + Le(8) + Le(9) +
                             Le(1) + Le(0) + Le(REG_BINARY) + LenText(Le(3) + Le(1) + Le(9)) + Le(0) +
                             Le(REG_BINARY) + LenText(Le(3) + Le(2) + Le(8)) + Le(0);
  HKEY key = nullptr;
  CHECK_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kJournalPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          &key, nullptr));
  RegSetValueExA(key, "PrinterDefaults Ghost Printer", 0, REG_BINARY,
                 reinterpret_cast<const BYTE*>(record.data()), static_cast<DWORD>(record.size()));
  RegCloseKey(key);
  const std::string line =
      "defaults of printer Ghost Printer (pending): yours orientation 1, paper 9, the request's orientation 2, paper 8";
  Run listed = RunProgram(KorvelPrint(), {"journal"});
  CHECK_EQ(0u, listed.exit_code);
  CHECK_STR(line + "\n", listed.out);
  Run unconfirmed = RunProgram(KorvelPrint(), {"journal", "--discard"});
  CHECK_EQ(2u, unconfirmed.exit_code);
  CHECK(JournalKeyExists());
  Run dropped = RunProgram(KorvelPrint(), {"journal", "--discard", "--yes"});
  CHECK_EQ(0u, dropped.exit_code);
  CHECK_STR("discarded " + line + "\n", dropped.out);
  CHECK(!JournalKeyExists());
  WriteProfileStringA("devices", "Ghost Printer", nullptr);
}

TEST(kp_each_address_has_its_own_result) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  const PdfsNow pdfs;
  // The second address is refused by the browser control: its page fails,
  // the first and the third print, and the call says which one failed.
  SetEnvironmentVariableA("STANDIN_REFUSE", "http://refused.example/*");
  // The printer in other letter case, as the spooler compares names: the
  // library is given the spooler's spelling.
  const std::vector<std::string> args = {"print", "--printer", ToLower(wtest::PrinterB()), "report.html",
                                         "http://refused.example/page", "second.html"};
  Run run = RunProgram(KorvelPrint(), args, folder);
  SetEnvironmentVariableA("STANDIN_REFUSE", nullptr);
  CHECK_EQ(1u, run.exit_code);
  CHECK_STR("printed " + folder + "\\report.html on " + wtest::PrinterB() + " (Letter, portrait, 1 copy)\n"
            "printed " + folder + "\\second.html on " + wtest::PrinterB() + " (Letter, portrait, 1 copy)\n",
            run.out);
  CHECK_STR("KorvelPrint: http://refused.example/page: not printed: KorvelExecWBPrintW reported failure (0)\n",
            run.err);
  std::vector<std::string> printers = LogLines("printer ");
  REQUIRE_EQ(static_cast<size_t>(2), printers.size());
  for (const std::string& line : printers) CHECK(Has(line, "name=\"" + wtest::PrinterB() + "\""));
  CHECK_EQ(2, CollectPdfs("own_results", 'B', pdfs.b, 2));
  NoteRow(args, run, NewPdfs(pdfs));
  CheckUnchanged(before);
}

TEST(kp_from_a_file_or_standard_input) {
  Arrange();
  const std::string folder = PagesFolder();
  const PdfsNow pdfs;
  // A list as a scheduled task writes it: CR LF, a blank line, paths with blanks.
  const std::string list = folder + "\\list of pages.txt";
  REQUIRE(wtest::WriteFileText(list, "first page.html\r\n\r\n  " + folder + "\\second.html  \r\n"));
  Run run = RunProgram(KorvelPrint(), {"print", "--quiet", "--from", list}, folder);
  CHECK_EQ(0u, run.exit_code);
  CHECK_STR("", run.out);
  CHECK_STR("", run.err);
  CHECK_EQ(2, CollectPdfs("from_file", 'A', pdfs.a, 2));
  // Standard input, after an address of the command line; a missing file in it is refused as any.
  const std::string input = folder + "\\input.txt";
  REQUIRE(wtest::WriteFileText(input, "second.html\nnosuch.html\n"));
  const PdfsNow later;
  Run refused = RunProgram(KorvelPrint(), {"print", "report.html", "--from", "-"}, folder, input);
  CHECK_EQ(2u, refused.exit_code);
  CHECK_STR("KorvelPrint: --from - line 2: no file 'nosuch.html'", FirstLine(refused.err));
  REQUIRE(wtest::WriteFileText(input, "second.html\n"));
  Run piped = RunProgram(KorvelPrint(), {"print", "report.html", "--from", "-"}, folder, input);
  CHECK_EQ(0u, piped.exit_code);
  CHECK_STR("printed " + folder + "\\report.html on " + wtest::PrinterA() + " (Letter, portrait, 1 copy)\n"
            "printed " + folder + "\\second.html on " + wtest::PrinterA() + " (Letter, portrait, 1 copy)\n",
            piped.out);
  CHECK_EQ(2, CollectPdfs("from_input", 'A', later.a, 2));
}

TEST(kp_a_page_that_never_completes_is_ended_at_the_timeout) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  const PdfsNow pdfs;
  // The stand-in completes the page only after ten minutes.
  SetEnvironmentVariableA("STANDIN_DELAY_MS", "600000");
  const std::vector<std::string> args = {"print", "--printer", wtest::PrinterB(), "--paper", "A4", "--landscape",
                                         "--header", "Timed &p", "--timeout", "3", "report.html"};
  // While the page waits, the request's settings are in place: printer B
  // is the default printer.
  std::string default_meanwhile;
  Run run;
  const DWORD start = GetTickCount();
  {
    wtest::Aside look([&default_meanwhile] {
      for (int i = 0; i < 40 && LogLines("navigate ").empty(); ++i) Sleep(50);
      default_meanwhile = reliability::DefaultPrinterEntry();
    });
    run = RunProgram(KorvelPrint(), args, folder);
    CHECK(look.Join(10000));
  }
  const DWORD took = GetTickCount() - start;
  SetEnvironmentVariableA("STANDIN_DELAY_MS", nullptr);
  wtest::Note("default printer while the page waited: " + default_meanwhile);
  CHECK_STR(wtest::PrinterB() + ",", default_meanwhile.substr(0, wtest::PrinterB().size() + 1));
  wtest::Note("the timed-out run took " + std::to_string(took) + " ms");
  NoteRow(args, run, NewPdfs(pdfs));
  CHECK_EQ(1u, run.exit_code);
  CHECK_STR("", run.out);
  CHECK_STR("KorvelPrint: " + folder + "\\report.html: not printed: no result after 3 s, so the request was ended\n",
            run.err);
  // The request had started (the page was asked for) and was ended before
  // any print command; the user's settings are back and no journal is left.
  CHECK_EQ(static_cast<size_t>(1), LogLines("navigate ").size());
  CHECK(LogLines("command ").empty());
  Sleep(2000);
  CHECK_STR("none", NewPdfs(pdfs));
  CheckUnchanged(before);
}

namespace {

// Asks every dialog of a process to close, as KorvelPrint's own timeout
// does: its request then ends and lets go of the request lock.
struct ProcessDialogs {
  DWORD pid;
  int closed;
};
BOOL CALLBACK CloseDialogOf(HWND window, LPARAM param) {
  ProcessDialogs* p = reinterpret_cast<ProcessDialogs*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if (pid == p->pid && std::string(name) == "#32770" && PostMessageA(window, WM_CLOSE, 0, 0)) ++p->closed;
  return TRUE;
}
int CloseDialogsOf(DWORD pid) {
  ProcessDialogs p = {pid, 0};
  EnumWindows(CloseDialogOf, reinterpret_cast<LPARAM>(&p));
  return p.closed;
}

}  // namespace

TEST(kp_of_two_addresses_the_first_ends_waiting_for_another_program_and_the_second_prints) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  const PdfsNow pdfs;
  // Another program's request holds the user's request lock: a run whose
  // page never completes, which would hold it until its timeout of 90 s.
  SetEnvironmentVariableA("STANDIN_DELAY_MS", "600000");
  Started holder =
      StartProgram(KorvelPrint(), {"print", "--timeout", "90", "report.html"}, folder, "", "korvel_print_holder");
  for (int i = 0; i < 200 && LogLines("navigate ").empty(); ++i) Sleep(50);
  SetEnvironmentVariableA("STANDIN_DELAY_MS", nullptr);
  REQUIRE_EQ(static_cast<size_t>(1), LogLines("navigate ").size());
  // The first address waits for it until its own timeout; once its line is
  // out, the other program's request is ended, and the second address must
  // find the lock free and print: a quit message left from the first would
  // end it at once.
  const std::vector<std::string> args = {"print", "--printer", wtest::PrinterB(), "--timeout", "8", "report.html",
                                         "second.html"};
  const DWORD start = GetTickCount();
  Started second = StartProgram(KorvelPrint(), args, folder);
  std::string first_line;
  for (int i = 0; i < 600 && first_line.empty(); ++i) {
    Sleep(50);
    const std::string err = WithoutCr(wtest::ReadFileText(second.err_path));
    if (err.find('\n') != std::string::npos) first_line = FirstLine(err);
  }
  const DWORD first_took = GetTickCount() - start;
  wtest::Note("the first address ended after " + std::to_string(first_took) + " ms");
  CHECK(CloseDialogsOf(holder.pi.dwProcessId) > 0);
  const Run run = FinishProgram(&second);
  const Run held = FinishProgram(&holder);
  NoteRow(args, run, NewPdfs(pdfs));
  CHECK_STR("KorvelPrint: " + folder + "\\report.html: not printed: no result after 8 s, so the request was ended "
            "before its dialog opened",
            first_line);
  CHECK(first_took >= 7500 && first_took < 30000);
  CHECK_EQ(1u, run.exit_code);
  CHECK_STR(first_line + "\n", run.err);
  CHECK_STR("printed " + folder + "\\second.html on " + wtest::PrinterB() + " (Letter, portrait, 1 copy)\n", run.out);
  CHECK_EQ(1, CollectPdfs("second_of_two", 'B', pdfs.b, 1));
  // The other program's request was ended before it printed; the second
  // run asked for its second page only.
  CHECK_EQ(1u, held.exit_code);
  const std::vector<std::string> navigate = LogLines("navigate ");
  REQUIRE_EQ(static_cast<size_t>(2), navigate.size());
  CHECK(Has(navigate[1], "address=\"" + Logged(folder + "\\second.html") + "\""));
  CheckUnchanged(before);
}

namespace {

// The system's text for an error, as KorvelPrint's lines give it.
std::string SystemText(DWORD code) {
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  std::string out = text;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

TEST(kp_a_librarys_box_that_nobody_answers_is_closed_at_once) {
  Arrange();
  const std::string folder = PagesFolder();
  // Without the browser's version value the library's check shows the
  // system's "file not found" text in a message box, which nobody running
  // a script answers: it is closed at once, and its text is the cause.
  HKEY key = nullptr;
  REQUIRE_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, reliability::kVersionKey, 0, KEY_SET_VALUE, &key));
  RegDeleteValueA(key, "IE");
  RegCloseKey(key);
  const UserState before = UserState::Read();
  const PdfsNow pdfs;
  const std::string said = "the library said '" + SystemText(ERROR_FILE_NOT_FOUND) + "'";
  const std::vector<std::string> args = {"print", "--timeout", "60", "report.html"};
  DWORD start = GetTickCount();
  const Run run = RunProgram(KorvelPrint(), args, folder);
  const DWORD print_took = GetTickCount() - start;
  start = GetTickCount();
  const Run show = RunProgram(KorvelPrint(), {"show"});
  const DWORD show_took = GetTickCount() - start;
  reliability::WriteValue(HKEY_LOCAL_MACHINE, reliability::kVersionKey, "IE", "6.0000");
  NoteRow(args, run, NewPdfs(pdfs));
  wtest::Note("print took " + std::to_string(print_took) + " ms, show " + std::to_string(show_took) + " ms");
  CHECK(print_took < 10000);
  CHECK_EQ(1u, run.exit_code);
  CHECK_STR("", run.out);
  const std::string start_of_line =
      "KorvelPrint: " + folder + "\\report.html: not printed: KorvelExecWBPrintW reported failure (0); " + said;
  CHECK_STR(start_of_line, FirstLine(run.err).substr(0, start_of_line.size()));
  CHECK(LogLines("navigate ").empty());  // the check came first: no page was asked for
  // show: each query that meets the check fails at once with that text.
  CHECK(show_took < 20000);
  CHECK_EQ(1u, show.exit_code);
  wtest::Note("show: " + show.err);
  size_t failures = 0;
  for (size_t at = 0; (at = show.err.find("reported failure (0); " + said, at)) != std::string::npos; ++at) ++failures;
  CHECK(failures >= 1);
  CHECK(Has(show.out, "\nprinter: \n"));
  CheckUnchanged(before);
}

namespace {

// A registry tree copied whole (values and subkeys), to take a key away and
// put it back as it was.
bool CopyTree(HKEY from, HKEY to) {
  for (DWORD i = 0;; ++i) {
    char name[16384];
    DWORD name_size = sizeof name, type = 0, data_size = 0;
    LONG r = RegEnumValueA(from, i, name, &name_size, nullptr, &type, nullptr, &data_size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS) return false;
    std::vector<BYTE> data(data_size + 1);
    name_size = sizeof name;
    if (RegEnumValueA(from, i, name, &name_size, nullptr, &type, data.data(), &data_size) != ERROR_SUCCESS ||
        RegSetValueExA(to, name, 0, type, data.data(), data_size) != ERROR_SUCCESS)
      return false;
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD name_size = sizeof name;
    LONG r = RegEnumKeyExA(from, i, name, &name_size, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    HKEY child_from = nullptr, child_to = nullptr;
    if (r != ERROR_SUCCESS || RegOpenKeyExA(from, name, 0, KEY_READ, &child_from) != ERROR_SUCCESS) return false;
    const bool ok = RegCreateKeyExA(to, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child_to, nullptr) ==
                        ERROR_SUCCESS &&
                    CopyTree(child_from, child_to);
    RegCloseKey(child_from);
    if (child_to) RegCloseKey(child_to);
    if (!ok) return false;
  }
  return true;
}
LONG DeleteTree(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  LONG r = RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (r != ERROR_SUCCESS) return r;
  for (;;) {
    char name[256];
    DWORD name_size = sizeof name;
    if (RegEnumKeyExA(key, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (DeleteTree(key, name) != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  return RegDeleteKeyA(root, path.c_str());
}
bool CopyKey(HKEY from_root, const std::string& from, HKEY to_root, const std::string& to) {
  HKEY source = nullptr, target = nullptr;
  if (RegOpenKeyExA(from_root, from.c_str(), 0, KEY_READ, &source) != ERROR_SUCCESS) return false;
  bool ok = RegCreateKeyExA(to_root, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target, nullptr) ==
            ERROR_SUCCESS;
  ok = ok && CopyTree(source, target);
  RegCloseKey(source);
  if (target) RegCloseKey(target);
  return ok;
}

const char kBrowserClassKey[] = "CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}";
const char kBrowserClassBackup[] = "Software\\SuiteTests\\BrowserClassBackup";

}  // namespace

TEST(kp_without_the_browser_control_the_failure_says_so) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  // The browser control's class taken away (kept aside, and put back as it was).
  DeleteTree(HKEY_CURRENT_USER, kBrowserClassBackup);
  REQUIRE(CopyKey(HKEY_CLASSES_ROOT, kBrowserClassKey, HKEY_CURRENT_USER, kBrowserClassBackup));
  REQUIRE_EQ(ERROR_SUCCESS, DeleteTree(HKEY_CLASSES_ROOT, kBrowserClassKey));
  const std::vector<std::string> args = {"print", "report.html"};
  const Run run = RunProgram(KorvelPrint(), args, folder);
  const bool put_back = CopyKey(HKEY_CURRENT_USER, kBrowserClassBackup, HKEY_CLASSES_ROOT, kBrowserClassKey);
  DeleteTree(HKEY_CURRENT_USER, kBrowserClassBackup);
  REQUIRE(put_back);
  NoteRow(args, run, "none");
  CHECK_EQ(1u, run.exit_code);
  CHECK_STR("", run.out);
  const std::string start_of_line = "KorvelPrint: " + folder +
                                    "\\report.html: not printed: KorvelExecWBPrintW reported failure (0); the browser "
                                    "control is not installed (its class {8856F961-340A-11D0-A96B-00C04FD705A2} is "
                                    "not registered)";
  CHECK_STR(start_of_line, FirstLine(run.err).substr(0, start_of_line.size()));
  CheckUnchanged(before);
  // With the class back, the same print prints.
  const PdfsNow pdfs;
  const Run again = RunProgram(KorvelPrint(), args, folder);
  CHECK_EQ(0u, again.exit_code);
  CHECK_EQ(1, CollectPdfs("browser_back", 'A', pdfs.a, 1));
}

TEST(kp_asking_a_driver_for_its_papers_leaves_the_users_defaults) {
  // Legal landscape, not the driver's own A4 portrait: Wine's driver,
  // loaded into KorvelPrint's process, stores its own defaults as the
  // user's, which KorvelPrint then puts back.
  Arrange();
  REQUIRE(reliability::SetDefaultsOf(wtest::PrinterB(), DMORIENT_LANDSCAPE, DMPAPER_LEGAL));
  const UserState before = UserState::Read();
  const Run papers = RunProgram(KorvelPrint(), {"papers", "--printer", wtest::PrinterB()});
  CHECK_EQ(0u, papers.exit_code);
  CHECK(Has("\n" + papers.out, "\nLegal\n"));
  CheckUnchanged(before);
  // The checks of a print ask the same driver.
  const Run refused = RunProgram(KorvelPrint(), {"print", "--printer", wtest::PrinterB(), "--paper", "A5 Extra",
                                                 PagesFolder() + "\\report.html"});
  CHECK_EQ(2u, refused.exit_code);
  CheckUnchanged(before);
  REQUIRE(reliability::SetDefaultsOf(wtest::PrinterB(), DMORIENT_PORTRAIT, DMPAPER_LETTER));
}

namespace {

// KorvelPrint beside a Korvel.dll of the tests that writes down each call's
// texts as it receives them (recording_korvel.cpp): what KorvelPrint passes,
// whatever the library would make of it.
std::string RecordingKorvelPrint() {
  const std::string folder = TempFolder("korvel_print_recording");
  CopyFileA(KorvelPrint().c_str(), (folder + "\\KorvelPrint.exe").c_str(), FALSE);
  CopyFileA((wtest::ExeFolder() + "recording_korvel.dll").c_str(), (folder + "\\Korvel.dll").c_str(), FALSE);
  return folder + "\\KorvelPrint.exe";
}
std::string RecordPath() { return TempFolder("korvel_print_runs") + "\\record.log"; }
void StartRecording() {
  DeleteFileA(RecordPath().c_str());
  SetEnvironmentVariableA("KORVEL_RECORD_LOG", RecordPath().c_str());
}
std::vector<std::string> Recorded() {
  std::vector<std::string> lines;
  const std::string text = WithoutCr(wtest::ReadFileText(RecordPath()));
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}
// The line the recording library writes for a silent print.
std::string PrintRecord(const std::string& url, const std::string& header, const std::string& footer,
                        const std::string& paper, const std::string& printer) {
  return "print\turl=" + url + "\tdialog=0\tmargins=\theader=" + header + "\tfooter=" + footer + "\tpaper=" + paper +
         "\torientation=1\tcopies=1\tprinter=" + printer;
}

// The environment's printer whose name holds a letter outside 7-bit ASCII
// (run_korvel_print.sh adds it): "Büro_" and the environment's tag.
std::string UmlautPrinter() {
  const std::string a = wtest::PrinterA();
  return "B\xC3\xBCro_" + a.substr(a.rfind('_') + 1);
}

const char kGreek[] = "\xCE\x91\xCE\xBD\xCE\xB1\xCF\x86\xCE\xBF\xCF\x81\xCE\xAC";  // Αναφορά
const char kChinese[] = "\xE6\x8A\xA5\xE5\x91\x8A";                                // 报告
const char kMaerz[] = "M\xC3\xA4rz";                                               // März

// Pages under names outside the ANSI code page, and a folder of lists.
std::string UnicodePages() {
  const std::string folder = PagesFolder();
  const std::string page = "<html><head><title>Unicode Page</title></head><body><p>A page.</p></body></html>";
  MakeFolder(folder + "\\greek");
  WriteBytes(folder + "\\greek\\" + kGreek + ".html", page);
  WriteBytes(folder + "\\" + kChinese + ".html", page);
  MakeFolder(folder + "\\lists");
  MakeFolder(folder + "\\lists\\sub");
  WriteBytes(folder + "\\lists\\" + kMaerz + ".html", page);
  WriteBytes(folder + "\\lists\\sub\\" + kGreek + ".html", page);
  return folder;
}

}  // namespace

TEST(kp_a_unicode_command_line_reaches_the_library_whole) {
  Arrange();
  const std::string exe = RecordingKorvelPrint();
  const std::string folder = UnicodePages();
  const std::string printer = UmlautPrinter();
  const std::string header = std::string(kGreek) + " &p \xC2\xB7 \xCE\xA9";           // Αναφορά &p · Ω
  const std::string footer = std::string(kChinese) + " &P \xE2\x86\x92 \xE2\x82\xAC";  // 报告 &P → €
  StartRecording();
  // The printer in other letter case, as the spooler compares names.
  const Run run = RunProgram(exe, {"print", "--printer", "b\xC3\xBCRO_" + printer.substr(printer.rfind('_') + 1),
                                   "--paper", "A4", "--header", header, "--footer", footer,
                                   std::string("greek/") + kGreek + ".html", std::string(kChinese) + ".html"},
                             folder);
  SetEnvironmentVariableA("KORVEL_RECORD_LOG", nullptr);
  CHECK_EQ(0u, run.exit_code);
  CHECK_STR("", run.err);
  const std::string greek_page = folder + "\\greek\\" + kGreek + ".html";
  const std::string chinese_page = folder + "\\" + kChinese + ".html";
  // Its lines, as UTF-8 in a file.
  CHECK_STR("printed " + greek_page + " on " + printer + " (A4, portrait, 1 copy)\n"
            "printed " + chinese_page + " on " + printer + " (A4, portrait, 1 copy)\n",
            run.out);
  const std::vector<std::string> calls = Recorded();
  REQUIRE_EQ(static_cast<size_t>(2), calls.size());
  CHECK_STR(PrintRecord(greek_page, header, footer, "A4", printer), calls[0]);
  CHECK_STR(PrintRecord(chinese_page, header, footer, "A4", printer), calls[1]);
  // A name of any script in a usage error, whole.
  const Run missing = RunProgram(exe, {"print", "greek/" + std::string(kMaerz) + ".html"}, folder);
  CHECK_EQ(2u, missing.exit_code);
  CHECK_STR("KorvelPrint: print: no file 'greek/" + std::string(kMaerz) + ".html' (" + folder + "\\greek\\" + kMaerz +
                ".html)",
            FirstLine(missing.err));
  // The queries' texts as the library gives them.
  SetEnvironmentVariableA("KORVEL_RECORD_PRINTER", nullptr);
  const Run show = RunProgram(exe, {"show"});
  CHECK_EQ(0u, show.exit_code);
  CHECK(Has(show.out, "\nprinter: JP2 Pr\xE2\x86\x92" "B\n"));
}

// Through the real library: a printer whose name holds a letter outside
// 7-bit ASCII is printed on (the print exports once cut such a name and
// printed on the default printer), and the user's settings come back.
TEST(kp_prints_on_a_printer_named_outside_ascii) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  std::string umlaut_pdfs = wtest::PdfFolderA();
  umlaut_pdfs = umlaut_pdfs.substr(0, umlaut_pdfs.find_last_of('\\') + 1) + "Buero";
  const std::set<std::string> pdfs = wtest::FilesIn(umlaut_pdfs, "*.pdf");
  const std::set<std::string> a_pdfs = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  const Run run = RunProgram(KorvelPrint(), {"print", "--printer", UmlautPrinter(), "report.html"}, folder);
  CHECK_EQ(0u, run.exit_code);
  CHECK_STR("", run.err);
  CHECK_STR("printed " + folder + "\\report.html on " + UmlautPrinter() + " (A4, portrait, 1 copy)\n", run.out);
  CHECK(!wtest::WaitForNewPdf(umlaut_pdfs, pdfs, 60000).empty());
  CHECK(wtest::FilesIn(wtest::PdfFolderA(), "*.pdf") == a_pdfs);
  CheckUnchanged(before);
}

TEST(kp_a_printer_named_outside_ascii_is_listed_and_asked_whole) {
  ArrangeOnDriverDefaults();
  const std::string printer = UmlautPrinter();
  const Run printers = RunProgram(KorvelPrint(), {"printers"});
  CHECK_EQ(0u, printers.exit_code);
  CHECK(Has("\n" + printers.out, "\n  " + printer + "\n"));
  const Run papers = RunProgram(KorvelPrint(), {"papers", "--printer", printer});
  CHECK_EQ(0u, papers.exit_code);
  CHECK_STR("", papers.err);
  CHECK(Has("\n" + papers.out, "\nA4\n"));
  // A name it lacks is named with those it has.
  const Run refused = RunProgram(KorvelPrint(), {"papers", "--printer", "B\xC3\xBCro"});
  CHECK_EQ(2u, refused.exit_code);
  CHECK(Has(FirstLine(refused.err), "'" + printer + "'"));
}

TEST(kp_a_list_in_any_encoding_names_its_entries_from_its_own_folder) {
  Arrange();
  const std::string exe = RecordingKorvelPrint();
  const std::string folder = UnicodePages();
  const std::string list = folder + "\\lists\\tonight.txt";
  const std::string maerz = folder + "\\lists\\" + kMaerz + ".html";
  const std::string greek = folder + "\\lists\\sub\\" + kGreek + ".html";
  const std::string text = std::string(kMaerz) + ".html\r\n\r\nsub/" + kGreek + ".html\r\nhttp://example.com/x\r\n";
  const struct {
    const char* name;
    std::string bytes;
    bool greek;
  } lists[] = {
      {"UTF-8", text, true},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text, true},
      {"UTF-16 little-endian", Utf16Bytes(text, false), true},
      {"UTF-16 big-endian", Utf16Bytes(text, true), true},
      // an older list in the ANSI code page (Windows-1252 here), which has no Greek
      {"ANSI", "M\xE4rz.html\r\nhttp://example.com/x\r\n", false},
  };
  for (const auto& l : lists) {
    wtest::Note(l.name);
    REQUIRE(WriteBytes(list, l.bytes));
    StartRecording();
    // Run from another folder, the list named by its full path.
    const Run run = RunProgram(exe, {"print", "--quiet", "--from", list}, wtest::ExeFolder());
    SetEnvironmentVariableA("KORVEL_RECORD_LOG", nullptr);
    CHECK_EQ(0u, run.exit_code);
    CHECK_STR("", run.err);
    std::vector<std::string> expected = {PrintRecord(maerz, "", "", "", "")};
    if (l.greek) expected.push_back(PrintRecord(greek, "", "", "", ""));
    expected.push_back(PrintRecord("http://example.com/x", "", "", "", ""));
    const std::vector<std::string> calls = Recorded();
    REQUIRE_EQ(expected.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) CHECK_STR(expected[i], calls[i]);
  }
  // Named relative to the current folder: its entries are still the list's folder's.
  REQUIRE(WriteBytes(list, text));
  StartRecording();
  const Run relative = RunProgram(exe, {"print", "--quiet", "--from", "lists\\tonight.txt"}, folder);
  SetEnvironmentVariableA("KORVEL_RECORD_LOG", nullptr);
  CHECK_EQ(0u, relative.exit_code);
  const std::vector<std::string> calls = Recorded();
  REQUIRE_EQ(static_cast<size_t>(3), calls.size());
  CHECK_STR(PrintRecord(maerz, "", "", "", ""), calls[0]);
  // A missing entry is named by its list and line, and nothing is printed.
  REQUIRE(WriteBytes(list, Utf16Bytes(text + std::string(kMaerz) + "2.html\r\n", false)));
  StartRecording();
  const Run missing = RunProgram(exe, {"print", "--from", list}, wtest::ExeFolder());
  SetEnvironmentVariableA("KORVEL_RECORD_LOG", nullptr);
  CHECK_EQ(2u, missing.exit_code);
  CHECK_STR("KorvelPrint: --from " + list + " line 5: no file '" + kMaerz + "2.html'", FirstLine(missing.err));
  CHECK(Recorded().empty());
  // UTF-16 saved without its mark is refused, naming what to do.
  std::string unmarked = Utf16Bytes(text, false).substr(2);
  REQUIRE(WriteBytes(list, unmarked));
  const Run refused = RunProgram(exe, {"print", "--from", list}, wtest::ExeFolder());
  CHECK_EQ(2u, refused.exit_code);
  CHECK_STR("KorvelPrint: --from: '" + list + "' holds zero bytes, as UTF-16 does without its byte-order mark; save "
            "it as UTF-8, or as UTF-16 with its mark",
            FirstLine(refused.err));
}

TEST(kp_a_box_of_any_script_is_read_whole_and_closed_at_once) {
  Arrange();
  const std::string exe = RecordingKorvelPrint();
  const std::string folder = PagesFolder();
  const std::string text = "\xCE\xA3\xCF\x86\xCE\xAC\xCE\xBB\xCE\xBC\xCE\xB1: " + std::string(kChinese);  // Σφάλμα: 报告
  StartRecording();
  SetEnvironmentVariableW(L"KORVEL_RECORD_BOX", Utf16FromUtf8(text).c_str());
  const DWORD start = GetTickCount();
  const Run run = RunProgram(exe, {"print", "--timeout", "60", folder + "\\report.html"});
  const DWORD took = GetTickCount() - start;
  SetEnvironmentVariableA("KORVEL_RECORD_BOX", nullptr);
  SetEnvironmentVariableA("KORVEL_RECORD_LOG", nullptr);
  wtest::Note("the run took " + std::to_string(took) + " ms");
  CHECK(took < 10000);
  CHECK_EQ(1u, run.exit_code);
  CHECK_STR("KorvelPrint: " + folder + "\\report.html: not printed: KorvelExecWBPrintW reported failure (0); the "
            "library said '" + text + "'\n",
            run.err);
  const std::vector<std::string> calls = Recorded();
  REQUIRE_EQ(static_cast<size_t>(2), calls.size());
  CHECK_STR("box closed", calls[1]);
}

TEST(kp_a_batch_file_sees_each_failure_in_its_errorlevel) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  const PdfsNow pdfs;
  // As a script writer checks KorvelPrint under cmd.exe.
  const std::string batch = folder + "\\print jobs.bat";
  REQUIRE(wtest::WriteFileText(batch,
      "@echo off\r\n"
      "\"" + KorvelPrint() + "\" print --printer \"Office LaserJet\" report.html\r\n"
      "echo printer=%ERRORLEVEL%\r\n"
      "if not %ERRORLEVEL%==2 exit /b 10\r\n"
      "\"" + KorvelPrint() + "\" print nosuch.html\r\n"
      "echo missing=%ERRORLEVEL%\r\n"
      "if not %ERRORLEVEL%==2 exit /b 11\r\n"
      "set STANDIN_DELAY_MS=600000\r\n"
      "\"" + KorvelPrint() + "\" print --timeout 2 report.html\r\n"
      "echo timeout=%ERRORLEVEL%\r\n"
      "if not %ERRORLEVEL%==1 exit /b 12\r\n"
      "echo all three refused\r\n"
      "exit /b 0\r\n"));
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, MAX_PATH);
  Run run = RunProgram(std::string(system) + "\\cmd.exe", {"/c", batch}, folder);
  wtest::Note("batch output: " + run.out);
  CHECK_EQ(0u, run.exit_code);
  CHECK(Has(run.out, "printer=2\n"));
  CHECK(Has(run.out, "missing=2\n"));
  CHECK(Has(run.out, "timeout=1\n"));
  CHECK(Has(run.out, "all three refused\n"));
  CHECK(Has(run.err, "KorvelPrint: --printer: no printer 'Office LaserJet' is installed"));
  CHECK(Has(run.err, "KorvelPrint: print: no file 'nosuch.html'"));
  CHECK(Has(run.err, "report.html: not printed: no result after 2 s, so the request was ended\n"));
  Sleep(2000);
  CHECK_STR("none", NewPdfs(pdfs));
  CheckUnchanged(before);
}

WTEST_MAIN()
