// A console program that prints one page through Korvel.dll's Unicode entry,
// KorvelExecWBPrintW: the page's path, the printer's name and a header in
// Greek pass as .NET strings, whole, whatever the system's code page.
//
//   PrintPage <page> [printer]      (no printer: the default printer)
//
// Main has no [STAThread], as a console program's usually has not, so its
// thread is in the multithreaded apartment: the library then runs the
// request's dialog on a thread of its own, in a single-threaded apartment,
// while this thread waits (it has no messages to pump). A program with
// [STAThread] calls it the same way.
// The declarations are those of Korvel.cs (its LibraryFolder loads the DLLs
// of the process's bitness: bin beside the program, bin\x64 in its x64 folder).
// Build (Mono, in this folder):
//   mcs -platform:anycpu -main:PrintingSuite.PrintPage -out:PrintPage.exe PrintPage.cs Korvel.cs
// The .NET Framework's csc.exe takes the same options.
// Exit code: 0 when the page was printed, 1 when the library reported a
// failure, 2 for a wrong command line.
using System;
using System.IO;

namespace PrintingSuite
{
    public static class PrintPage
    {
        // "Report, page N of M" in Greek, with the page's title at the left.
        const string Header = "&w&b\u0391\u03BD\u03B1\u03C6\u03BF\u03C1\u03AC, \u03C3\u03B5\u03BB\u03AF\u03B4\u03B1 &p \u03B1\u03C0\u03CC &P";

        public static int Main(string[] args)
        {
            if (args.Length < 1 || args.Length > 2)
            {
                Console.Error.WriteLine("usage: PrintPage <page> [printer]");
                return 2;
            }
            // The browser is given an absolute address: a relative one would
            // be read against its own folder, not this program's.
            string page = args[0].Contains("://") ? args[0] : Path.GetFullPath(args[0]);
            string printer = args.Length > 1 ? args[1] : "";
            LibraryFolder.Load();
            // Margins of 0.75 inch, the page number in the footer, A4
            // portrait, one copy, no print dialog.
            int printed = Korvel.KorvelExecWBPrintW(page, 0, "75|75|75|75", Header, "&u&b&d", "A4", 1, 1, printer);
            Console.WriteLine("print: " + printed);
            return printed == 1 ? 0 : 1;
        }
    }
}
