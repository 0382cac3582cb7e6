// Calls every Unicode declaration of the C# example (examples/csharp/Korvel.cs)
// that takes texts, with the six texts of its command line, and once with
// null texts: the recorder standing in for Korvel.dll writes down what
// arrived.
//   calls <url> <margins> <header> <footer> <paper> <printer>
using PrintingSuite;

namespace DevkitTest
{
    public static class Calls
    {
        public static int Main(string[] t)
        {
            if (t.Length != 6) return 2;
            Korvel.KorvelExecWBPrintW(t[0], 1, t[1], t[2], t[3], t[4], 2, 3, t[5]);
            Korvel.KorvelExecWBPreviewW(t[0], t[1], t[2], t[3], t[4], 2, t[5]);
            Korvel.KorvelExecWBPrintListW(t[0], 0, t[1], t[2], t[3], t[4], 1, 4, t[5]);
            Korvel.KorvelExecWBPreviewListW(t[0], t[1], t[2], t[3], t[4], 1, t[5]);
            Korvel.KorvelExecWBPageSetupW(t[1], t[4], 2, t[5]);
            Korvel.KorvelExecWBPrintW(null, 0, null, null, null, null, 1, 1, null);
            return 0;
        }
    }
}
