#!/usr/bin/env python3
"""Runs the C# example's programs (examples/csharp: Korvel.cs, PrintPage.cs)
under Mono on Linux, with a recorder (recorder.c) in place of Korvel.dll and
of kernel32's LoadLibraryW, so that what Mono's marshaller makes of the
example's declarations is seen: the Unicode entries get .NET's strings
whole, in UTF-16, whatever their script; their StringBuilders give back what
the entry wrote; the DLLs are loaded by their full path, in a folder whose
name no code page holds.

usage: csharp_example_test.py <mcs> <mono> <Korvel.dll recorder> <libkernel32.so recorder> <work folder>
"""
import os
import shutil
import subprocess
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
EXAMPLES = os.path.join(ROOT, "examples", "csharp")
HERE = os.path.dirname(os.path.abspath(__file__))

# PrintPage.cs's header: "Report, page N of M" in Greek.
GREEK_HEADER = "&w&b\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac, \u03c3\u03b5\u03bb\u03af\u03b4\u03b1 &p \u03b1\u03c0\u03cc &P"
PRINTER = "\u041f\u0435\u0447\u0430\u0442\u044c B\u00fcro \u6253\u5370"
# A character beyond 16 bits travels as two UTF-16 units.
BEYOND = "\U0001F5B6"


class CSharpExample(unittest.TestCase):
    mcs = mono = recorder = kernel32 = work = None

    @classmethod
    def setUpClass(cls):
        # The program's folder, named in Greek and Chinese.
        cls.folder = os.path.join(cls.work, "\u03a0\u03c1\u03bf\u03b3\u03c1\u03ac\u03bc\u03bc\u03b1\u03c4\u03b1 \u62a5\u544a")
        shutil.rmtree(cls.work, ignore_errors=True)
        os.makedirs(cls.folder)
        for name in ("Korvel.cs", "PrintPage.cs"):
            shutil.copy(os.path.join(EXAMPLES, name), cls.folder)
        shutil.copy(os.path.join(HERE, "calls.cs"), cls.folder)
        shutil.copy(cls.recorder, os.path.join(cls.folder, "Korvel.dll"))
        shutil.copy(cls.kernel32, os.path.join(cls.folder, "libkernel32.so"))
        for line in (["-out:Korvel.exe", "Korvel.cs"],
                     ["-main:PrintingSuite.PrintPage", "-out:PrintPage.exe", "PrintPage.cs", "Korvel.cs"],
                     ["-main:DevkitTest.Calls", "-out:calls.exe", "calls.cs", "Korvel.cs"]):
            subprocess.run([cls.mcs, "-nologo", "-warnaserror", "-platform:anycpu"] + line, cwd=cls.folder,
                           check=True)

    def run_program(self, exe, *args, **answers):
        log = os.path.join(self.folder, "calls.log")
        if os.path.exists(log):
            os.remove(log)
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", DEVKIT_RECORDER_LOG=log)
        env.update({f"DEVKIT_RECORDER_{k.upper()}": v for k, v in answers.items()})
        done = subprocess.run([self.mono, exe] + list(args), cwd=self.folder, env=env, capture_output=True,
                              text=True, encoding="utf-8", timeout=60)
        calls = []
        if os.path.exists(log):
            with open(log, encoding="utf-8") as f:
                calls = [line.rstrip("\n").split("\t") for line in f]
        return done, calls

    def test_the_settings_program_asks_the_unicode_queries_and_shows_their_texts_whole(self):
        done, calls = self.run_program("Korvel.exe", margins="000075|000075|000050|000100",
                                       paper_size="002100|002969", paper_name="A4", printer=PRINTER)
        self.assertEqual(done.returncode, 0, done.stderr)
        x64 = os.path.join(self.folder, "x64")
        self.assertEqual(calls, [
            ["LoadLibraryW", os.path.join(x64, "Korvel.dll")], ["LoadLibraryW", os.path.join(x64, "Drubel.dll")],
            ["KorvelGetMarginsW", "2"], ["KorvelGetPaperSizeW", "3"], ["KorvelGetPaperNameW"],
            ["KorvelGetPrinterNameW"], ["KorvelGetOrientation"], ["KorvelGetCopies"]])
        lines = done.stdout.splitlines()
        for line in ("margins (1/100 inch): 000075|000075|000050|000100", "paper size (1/10 mm): 002100|002969",
                     "paper name: A4", "printer: " + PRINTER, "orientation: 2", "copies: 3"):
            self.assertIn(line, lines)

    def test_a_query_buffer_takes_the_longest_text_the_header_promises(self):
        longest = {"margins": "-2147483648|-2147483648|-2147483648|-214748364",
                   "paper_size": "-2147483648|-214748364", "paper_name": "B5(JIS) Transverse",
                   "printer": "P" * 255 + BEYOND * 384}
        done, _ = self.run_program("Korvel.exe", **longest)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertIn("margins (1/100 inch): " + longest["margins"], lines)
        self.assertIn("paper size (1/10 mm): " + longest["paper_size"], lines)
        self.assertIn("paper name: " + longest["paper_name"], lines)
        self.assertIn("printer: " + longest["printer"], lines)

    def test_print_page_passes_an_absolute_path_the_greek_header_and_the_printer_whole(self):
        page = "\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac \u62a5\u544a.html"
        cases = [("1", 0, "print: 1"), ("0", 1, "print: 0")]
        for result, exit_code, line in cases:
            with self.subTest(result=result):
                done, calls = self.run_program("PrintPage.exe", page, PRINTER, result=result)
                self.assertEqual(done.returncode, exit_code, done.stderr)
                self.assertIn(line, done.stdout.splitlines())
                self.assertEqual(calls[-1], ["KorvelExecWBPrintW", os.path.join(self.folder, page), "0",
                                             "75|75|75|75", GREEK_HEADER, "&u&b&d", "A4", "1", "1", PRINTER])

    def test_print_page_without_a_printer_passes_an_empty_name_and_refuses_a_wrong_command_line(self):
        done, calls = self.run_program("PrintPage.exe", "https://example.org/r\u00e9sum\u00e9")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(calls[-1][1], "https://example.org/r\u00e9sum\u00e9")
        self.assertEqual(calls[-1][-1], "")
        done, calls = self.run_program("PrintPage.exe")
        self.assertEqual(done.returncode, 2)
        self.assertEqual(calls, [])

    def test_every_unicode_request_declaration_passes_its_texts_whole(self):
        texts = ["C:\\\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac\\\u62a5\u544a.html https://example.org/" + BEYOND,
                 "10|20|30|40", GREEK_HEADER, "&u \u2192 &d", "A4", PRINTER]
        done, calls = self.run_program("calls.exe", *texts)
        self.assertEqual(done.returncode, 0, done.stderr)
        url, margins, header, footer, paper, printer = texts
        self.assertEqual(calls, [
            ["KorvelExecWBPrintW", url, "1", margins, header, footer, paper, "2", "3", printer],
            ["KorvelExecWBPreviewW", url, margins, header, footer, paper, "2", printer],
            ["KorvelExecWBPrintListW", url, "0", margins, header, footer, paper, "1", "4", printer],
            ["KorvelExecWBPreviewListW", url, margins, header, footer, paper, "1", printer],
            ["KorvelExecWBPageSetupW", margins, paper, "2", printer],
            # A null string is a null pointer, which the library takes as an empty text.
            ["KorvelExecWBPrintW", "(null)", "0", "(null)", "(null)", "(null)", "(null)", "1", "1", "(null)"]])


if __name__ == "__main__":
    if len(sys.argv) < 6:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    (CSharpExample.mcs, CSharpExample.mono, CSharpExample.recorder, CSharpExample.kernel32,
     CSharpExample.work) = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
