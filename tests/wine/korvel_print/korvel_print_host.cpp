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

// Runs `exe` with `args` in `cwd`, its output going to files and its input
// read from the file `input` (else this program's); bounded.
// `runs` names the folder of its captured output: two runs at once need two.
Run RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd = "",
               const std::string& input = "", const std::string& runs = "korvel_print_runs") {
  Run run;
  const std::string folder = TempFolder(runs);
  const std::string out_path = folder + "\\out.txt", err_path = folder + "\\err.txt";
  HANDLE out = InheritableFile(out_path), err = InheritableFile(err_path);
  HANDLE in = nullptr;
  if (!input.empty()) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    in = CreateFileA(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &sa, OPEN_EXISTING, 0, nullptr);
  }
  std::string line = Quote(exe);
  for (const std::string& a : args) line += " " + Quote(a);
  std::vector<char> mutable_line(line.begin(), line.end());
  mutable_line.push_back('\0');
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in ? in : GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi = {};
  const BOOL started = CreateProcessA(exe.c_str(), mutable_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
  CloseHandle(out);
  CloseHandle(err);
  if (in) CloseHandle(in);
  if (!started) {
    run.err = "(could not start " + exe + ")";
    return run;
  }
  if (WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, 10000);
    run.err = "(timed out) ";
  }
  GetExitCodeProcess(pi.hProcess, &run.exit_code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  run.out = WithoutCr(wtest::ReadFileText(out_path));
  run.err += WithoutCr(wtest::ReadFileText(err_path));
  return run;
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
  CHECK_STR("KorvelPrint: " + other + "\\Korvel.dll has no export KorvelGetMargins\n", show.err);
  // Files that are there: the checks pass, then the export is looked for.
  const std::string pages = PagesFolder();
  Run print = RunProgram(other + "\\KorvelPrint.exe", {"print", "report.html", "second.html"}, pages);
  CHECK_EQ(1u, print.exit_code);
  CHECK_STR("KorvelPrint: " + other + "\\Korvel.dll has no export KorvelExecWBPrint\n", print.err);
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
  CHECK_STR("KorvelPrint: http://refused.example/page: not printed: KorvelExecWBPrint reported failure (0)\n",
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
  CHECK_STR("KorvelPrint: print: no file 'nosuch.html' (" + folder + "\\nosuch.html)", FirstLine(refused.err));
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

TEST(kp_a_request_waiting_for_another_programs_request_is_ended_at_the_timeout) {
  Arrange();
  const UserState before = UserState::Read();
  const std::string folder = PagesFolder();
  const PdfsNow pdfs;
  // A first run's page never completes: its request holds the machine's
  // request lock until its own timeout ends it.
  SetEnvironmentVariableA("STANDIN_DELAY_MS", "600000");
  Run first;
  volatile LONG first_done = 0;
  wtest::Aside holder([&] {
    first = RunProgram(KorvelPrint(), {"print", "--timeout", "20", "report.html"}, folder, "", "korvel_print_first");
    InterlockedExchange(&first_done, 1);
  });
  for (int i = 0; i < 200 && LogLines("navigate ").empty(); ++i) Sleep(50);
  REQUIRE_EQ(static_cast<size_t>(1), LogLines("navigate ").size());
  const std::vector<std::string> args = {"print", "--printer", wtest::PrinterB(), "--timeout", "2", "report.html"};
  Run second = RunProgram(KorvelPrint(), args, folder);
  // The second run ended at its own timeout, not when the first let go.
  CHECK_EQ(0, InterlockedCompareExchange(&first_done, 0, 0));
  NoteRow(args, second, NewPdfs(pdfs));
  CHECK_EQ(1u, second.exit_code);
  CHECK_STR("", second.out);
  CHECK_STR("KorvelPrint: " + folder + "\\report.html: not printed: no result after 2 s, so the request was ended "
            "before its dialog opened\n",
            second.err);
  CHECK(holder.Join(60000));
  SetEnvironmentVariableA("STANDIN_DELAY_MS", nullptr);
  CHECK_EQ(1u, first.exit_code);
  // Only the first run's request asked for the page; nothing printed.
  CHECK_EQ(static_cast<size_t>(1), LogLines("navigate ").size());
  Sleep(2000);
  CHECK_STR("none", NewPdfs(pdfs));
  CheckUnchanged(before);
}

TEST(kp_the_librarys_message_is_named_in_the_failure) {
  Arrange();
  const std::string folder = PagesFolder();
  // Without the browser's version value the library's check shows the
  // system's text in a message box, which waits for a user: at the timeout
  // the box is closed too, and its text is the cause named.
  HKEY key = nullptr;
  REQUIRE_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, reliability::kVersionKey, 0, KEY_SET_VALUE, &key));
  RegDeleteValueA(key, "IE");
  RegCloseKey(key);
  const UserState before = UserState::Read();
  const PdfsNow pdfs;
  const std::vector<std::string> args = {"print", "--timeout", "3", "report.html"};
  Run run = RunProgram(KorvelPrint(), args, folder);
  NoteRow(args, run, NewPdfs(pdfs));
  reliability::WriteValue(HKEY_LOCAL_MACHINE, reliability::kVersionKey, "IE", "6.0000");
  CHECK_EQ(1u, run.exit_code);
  CHECK_STR("", run.out);
  const std::string start = "KorvelPrint: " + folder + "\\report.html: not printed: no result after 3 s, so the "
                            "request was ended; the library said '";
  CHECK_STR(start, FirstLine(run.err).substr(0, start.size()));
  CHECK(FirstLine(run.err).size() > start.size() + 2);  // the system's text, whatever its words
  CHECK_EQ('\'', run.err[run.err.size() - 2]);
  CHECK(LogLines("navigate ").empty());  // the check came first: no page was asked for
  CheckUnchanged(before);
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
