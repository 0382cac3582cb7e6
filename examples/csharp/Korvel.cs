// Declarations of Korvel.dll and Drubel.dll for C#, and a small program that
// shows which settings the next print request will use.
// Built for Any CPU, the program runs 64-bit on 64-bit Windows and 32-bit
// elsewhere, and a process loads only DLLs of its own bitness: put the 32-bit
// Korvel.dll and Drubel.dll (the package's bin) next to the program and the
// x64 ones (bin\x64) in its x64 folder; LibraryFolder loads the right pair.
// The Unicode entries (the names with a W, CharSet.Unicode) pass .NET's
// strings whole, in any script; the program uses them. PrintPage.cs prints a
// page from a console program through them.
// Build (Mono, in this folder):
//   mcs -platform:anycpu Korvel.cs
// The .NET Framework's csc.exe takes the same options (-platform:x86 makes
// a program that always runs 32-bit and needs only the 32-bit DLLs).
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace PrintingSuite
{
    // The DLLs of this process's bitness, loaded by their full path before
    // the first call: the declarations below then bind to them by name.
    public static class LibraryFolder
    {
        public static readonly string Path = System.IO.Path.Combine(
            AppDomain.CurrentDomain.BaseDirectory, Environment.Is64BitProcess ? "x64" : "");

        // The wide LoadLibrary: a folder whose name the system's code page
        // cannot hold (a user's name in Greek) is found as well.
        [DllImport("kernel32", CharSet = CharSet.Unicode, ExactSpelling = true, SetLastError = true)]
        static extern IntPtr LoadLibraryW(string path);

        static bool loaded;

        public static void Load()
        {
            if (loaded) return;
            foreach (var dll in new[] { "Korvel.dll", "Drubel.dll" })
            {
                var path = System.IO.Path.Combine(Path, dll);
                if (LoadLibraryW(path) == IntPtr.Zero)
                    throw new DllNotFoundException(path + " (error " + Marshal.GetLastWin32Error() + ")");
            }
            loaded = true;
        }
    }

    public static class Korvel
    {
        const string Dll = "Korvel.dll";

        // Units of GetMargins and GetPaperSize.
        public const int UnitPixels = 1;
        public const int UnitHundredthsInch = 2;
        public const int UnitTenthsMm = 3;

        // Smallest query buffers (capacity in characters, zero excluded).
        public const int MarginsCapacity = 47;     // any value; 27 for values from 0 to 999999
        public const int PaperSizeCapacity = 23;   // any value; 13 for values from 0 to 999999
        public const int PaperNameCapacity = 18;
        public const int PrinterNameCapacity = 1023; // 255 for a default printer's name

        // Print and preview: margins "left|right|top|bottom" in 1/100 inch; orientation 2 landscape.
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int KorvelExecWBPrint(string url, int show_print_dialog, string margins, string header, string footer, string paper_name, int orientation, int copies, string printer);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int KorvelExecWBPreview(string url, string margins, string header, string footer, string paper_name, int orientation, string printer);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int KorvelExecWBPrintList(string url_list, int show_print_dialog, string margins, string header, string footer, string paper_name, int orientation, int copies, string printer);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int KorvelExecWBPreviewList(string url_list, string margins, string header, string footer, string paper_name, int orientation, string printer);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int KorvelExecWBPageSetup(string margins, string paper_name, int orientation, string printer);

        // Queries: pass a StringBuilder with at least the capacity above.
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int KorvelGetMargins(int unit, StringBuilder buffer);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int KorvelGetPaperSize(int unit, StringBuilder buffer);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int KorvelGetPaperName(StringBuilder buffer);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int KorvelGetOrientation();

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int KorvelGetCopies();

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int KorvelGetPrinterName(StringBuilder buffer);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int KorvelDummy();

        // The Unicode entries: the same exports with UTF-16 texts, so that a
        // string reaches the library whole whatever its script (through the
        // ANSI entries above, what the system's code page cannot hold is
        // lost). The way for .NET hosts. The queries' StringBuilders take the
        // same capacities, in characters.
        [DllImport(Dll, EntryPoint = "KorvelExecWBPrintW", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KorvelExecWBPrintW(string url, int show_print_dialog, string margins, string header, string footer, string paper_name, int orientation, int copies, string printer);

        [DllImport(Dll, EntryPoint = "KorvelExecWBPreviewW", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KorvelExecWBPreviewW(string url, string margins, string header, string footer, string paper_name, int orientation, string printer);

        [DllImport(Dll, EntryPoint = "KorvelExecWBPrintListW", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KorvelExecWBPrintListW(string url_list, int show_print_dialog, string margins, string header, string footer, string paper_name, int orientation, int copies, string printer);

        [DllImport(Dll, EntryPoint = "KorvelExecWBPreviewListW", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KorvelExecWBPreviewListW(string url_list, string margins, string header, string footer, string paper_name, int orientation, string printer);

        [DllImport(Dll, EntryPoint = "KorvelExecWBPageSetupW", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KorvelExecWBPageSetupW(string margins, string paper_name, int orientation, string printer);

        [DllImport(Dll, EntryPoint = "KorvelGetMarginsW", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KorvelGetMarginsW(int unit, StringBuilder buffer);

        [DllImport(Dll, EntryPoint = "KorvelGetPaperSizeW", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KorvelGetPaperSizeW(int unit, StringBuilder buffer);

        [DllImport(Dll, EntryPoint = "KorvelGetPaperNameW", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KorvelGetPaperNameW(StringBuilder buffer);

        [DllImport(Dll, EntryPoint = "KorvelGetPrinterNameW", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern int KorvelGetPrinterNameW(StringBuilder buffer);

        // The COM entry points (the library serves no class).
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int DllGetClassObject(ref Guid rclsid, ref Guid riid, out IntPtr ppv);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int DllCanUnloadNow();

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int DllRegisterServer();
    }

    public static class Drubel
    {
        // Opens path with its associated program: above 32 when the shell
        // started the open, else the shell's error (2: file not found).
        [DllImport("Drubel.dll", CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern IntPtr VediFile(string path);

        // The same with the path whole, in any script.
        [DllImport("Drubel.dll", EntryPoint = "VediFileW", CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Unicode, ExactSpelling = true)]
        public static extern IntPtr VediFileW(string path);
    }

    public static class Program
    {
        // The queries need no particular apartment; [STAThread] is what a
        // Windows Forms or WPF program has. (PrintPage.cs: a console program
        // without it.)
        [STAThread]
        public static int Main(string[] args)
        {
            LibraryFolder.Load();
            Console.WriteLine((Environment.Is64BitProcess ? "64" : "32") + "-bit process, DLLs from " + LibraryFolder.Path);
            var margins = new StringBuilder(Korvel.MarginsCapacity + 1);
            var paperSize = new StringBuilder(Korvel.PaperSizeCapacity + 1);
            var paperName = new StringBuilder(Korvel.PaperNameCapacity + 1);
            var printer = new StringBuilder(Korvel.PrinterNameCapacity + 1);
            Korvel.KorvelGetMarginsW(Korvel.UnitHundredthsInch, margins);
            Console.WriteLine("margins (1/100 inch): " + margins);
            if (Korvel.KorvelGetPaperSizeW(Korvel.UnitTenthsMm, paperSize) == 1)
                Console.WriteLine("paper size (1/10 mm): " + paperSize);
            if (Korvel.KorvelGetPaperNameW(paperName) == 1)
                Console.WriteLine("paper name: " + paperName);
            if (Korvel.KorvelGetPrinterNameW(printer) == 1)
                Console.WriteLine("printer: " + printer);
            Console.WriteLine("orientation: " + Korvel.KorvelGetOrientation());
            Console.WriteLine("copies: " + Korvel.KorvelGetCopies());
            if (args.Length > 0)
                Console.WriteLine("open: " + Drubel.VediFile(args[0]).ToInt64());
            return 0;
        }
    }
}
