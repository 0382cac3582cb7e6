#!/usr/bin/env python3
"""Tests of the binding check and of the decorated export lists: each
mismatch planted in a copy of the tree is found, and the real tree's files
agree."""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "scripts", "devkit"))
import check_bindings  # noqa: E402
from exports import decorated_def, read_def, read_header  # noqa: E402

KORVEL_TEXT_EXPORTS = ["KorvelExecWBPrint", "KorvelExecWBPreview", "KorvelExecWBPrintList",
                       "KorvelExecWBPreviewList", "KorvelExecWBPageSetup", "KorvelGetMargins",
                       "KorvelGetPaperSize", "KorvelGetPaperName", "KorvelGetPrinterName"]
KORVEL_EXPORTS = KORVEL_TEXT_EXPORTS + [n + "W" for n in KORVEL_TEXT_EXPORTS] + [
    "KorvelGetOrientation", "KorvelGetCopies", "KorvelDummy", "DllGetClassObject",
    "DllCanUnloadNow", "DllRegisterServer"]

FILES = ["include/korvel.h", "include/drubel.h", "file_opener/Drubel.def",
         "examples/c/bind_by_name.c", "examples/vb6/Korvel.bas", "examples/vb6/Korvel64.bas",
         "examples/csharp/Korvel.cs",
         "examples/python/korvel.py", "docs/user_guide.md"]

# (what is planted, file, text replaced, replacement, fragment of the report)
MISMATCHES = [
    ("an export the header lacks", "print_library/Korvel.def", "    KorvelDummy\n",
     "    KorvelDummy\n    KorvelGetScale\n", "export KorvelGetScale is not declared in include/korvel.h"),
    ("a Korvel prototype in cdecl", "include/korvel.h", "int WINAPI KorvelGetCopies(void);",
     "int __cdecl KorvelGetCopies(void);", "KorvelGetCopies is cdecl, Korvel.dll exports are stdcall"),
    ("VediFile in stdcall", "include/drubel.h", "HINSTANCE __cdecl VediFile(", "HINSTANCE WINAPI VediFile(",
     "VediFile is stdcall, Drubel.dll exports are cdecl"),
    ("a VB declare short of a parameter", "examples/vb6/Korvel.bas",
     "KorvelGetMargins Lib \"Korvel.dll\" (ByVal unit As Long, ByVal buffer As String)",
     "KorvelGetMargins Lib \"Korvel.dll\" (ByVal buffer As String)",
     "Korvel.bas: KorvelGetMargins: 1 parameters, the header has 2"),
    ("a VBA 7 declare short of a parameter", "examples/vb6/Korvel64.bas",
     "KorvelGetMargins Lib \"Korvel.dll\" (ByVal unit As Long, ByVal buffer As String)",
     "KorvelGetMargins Lib \"Korvel.dll\" (ByVal buffer As String)",
     "Korvel64.bas: KorvelGetMargins: 1 parameters, the header has 2"),
    ("the 64-bit Office's VediFile declare without its path", "examples/vb6/Korvel64.bas",
     "VediFile Lib \"Drubel.dll\" (ByVal path As String) As LongPtr",
     "VediFile Lib \"Drubel.dll\" () As LongPtr",
     "Korvel64.bas (Win64): VediFile: 0 parameters, the header has 1"),
    ("a VB declare missing", "examples/vb6/Korvel.bas",
     "Public Declare Function KorvelDummy Lib \"Korvel.dll\" () As Long\n", "",
     "Korvel.bas: KorvelDummy is not declared"),
    ("a VB declare from the wrong DLL", "examples/vb6/Korvel.bas",
     "KorvelGetCopies Lib \"Korvel.dll\"", "KorvelGetCopies Lib \"Drubel.dll\"",
     "KorvelGetCopies is bound from Drubel.dll, it lives in Korvel.dll"),
    ("a VB text passed by reference", "examples/vb6/Korvel.bas",
     "KorvelGetPaperName Lib \"Korvel.dll\" (ByVal buffer As String)",
     "KorvelGetPaperName Lib \"Korvel.dll\" (ByRef buffer As String)",
     "KorvelGetPaperName: parameter 1 is a byref string, the header has a buffer"),
    ("VediFile called as stdcall from VB", "examples/vb6/Korvel.bas",
     "DispCallFunc(0, entry, CC_CDECL,", "DispCallFunc(0, entry, CC_STDCALL,",
     "Korvel.bas: VediFile: calling convention stdcall, the header says cdecl"),
    ("VediFile given two arguments from VB", "examples/vb6/Korvel.bas",
     "CC_CDECL, vbLong, 1,", "CC_CDECL, vbLong, 2,", "DispCallFunc passes 2 arguments"),
    ("a C# query in cdecl", "examples/csharp/Korvel.cs",
     "[DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi, ExactSpelling = true)]\n"
     "        public static extern int KorvelGetPaperName",
     "[DllImport(Dll, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]\n"
     "        public static extern int KorvelGetPaperName",
     "Korvel.cs: KorvelGetPaperName: calling convention cdecl, the header says stdcall"),
    ("a C# query buffer as string", "examples/csharp/Korvel.cs",
     "KorvelGetPrinterName(StringBuilder buffer)", "KorvelGetPrinterName(string buffer)",
     "KorvelGetPrinterName: parameter 1 is a text, the header has a buffer"),
    ("a C# parameter renamed", "examples/csharp/Korvel.cs",
     "KorvelExecWBPageSetup(string margins, string paper_name,",
     "KorvelExecWBPageSetup(string margins, string paper,",
     "KorvelExecWBPageSetup: parameter 2 is named paper, the header says paper_name"),
    ("C# VediFile in stdcall", "examples/csharp/Korvel.cs",
     "[DllImport(\"Drubel.dll\", CallingConvention = CallingConvention.Cdecl",
     "[DllImport(\"Drubel.dll\", CallingConvention = CallingConvention.StdCall",
     "Korvel.cs: VediFile: calling convention stdcall, the header says cdecl"),
    ("C# texts without ANSI marshalling", "examples/csharp/Korvel.cs",
     "CharSet = CharSet.Ansi, ExactSpelling = true)]\n        public static extern int KorvelExecWBPreview(",
     "ExactSpelling = true)]\n        public static extern int KorvelExecWBPreview(",
     "KorvelExecWBPreview: parameter 1 is a text of no stated character set, the header has a text"),
    ("Korvel loaded as CDLL in Python", "examples/python/korvel.py",
     "korvel = WinDLL(os.path.join(DLL_FOLDER, \"Korvel.dll\"))",
     "korvel = CDLL(os.path.join(DLL_FOLDER, \"Korvel.dll\"))",
     "korvel.py: KorvelDummy: calling convention cdecl, the header says stdcall"),
    ("Python loading Drubel's exports from Korvel's path", "examples/python/korvel.py",
     "CDLL(os.path.join(DLL_FOLDER, \"Drubel.dll\"))", "CDLL(os.path.join(DLL_FOLDER, \"Korvel.dll\"))",
     "korvel.py: VediFile is bound from Korvel.dll, it lives in Drubel.dll"),
    ("a Python argtypes short of one", "examples/python/korvel.py",
     "KorvelGetPaperSize.argtypes = [c_int, c_char_p]", "KorvelGetPaperSize.argtypes = [c_char_p]",
     "korvel.py: KorvelGetPaperSize: 1 parameters, the header has 2"),
    ("a Python binding without argtypes", "examples/python/korvel.py",
     "KorvelGetCopies.argtypes = []\n", "", "korvel.py: KorvelGetCopies: its parameters are not declared"),
    ("VediFile taken from Korvel in Python", "examples/python/korvel.py",
     "VediFile = drubel.VediFile", "VediFile = korvel.VediFile",
     "korvel.py: VediFile: calling convention stdcall, the header says cdecl"),
    ("a C function type in cdecl", "examples/c/bind_by_name.c",
     "typedef int(WINAPI *GetTextFn)", "typedef int(__cdecl *GetTextFn)",
     "bind_by_name.c: KorvelGetPaperName: calling convention cdecl, the header says stdcall"),
    ("a C binding of a misspelt export", "examples/c/bind_by_name.c",
     "\"KorvelGetPaperName\"", "\"KorvelGetPapername\"", "KorvelGetPapername is no export"),
    ("a guide prototype with another parameter", "docs/user_guide.md",
     "int WINAPI KorvelGetPaperSize(int unit, LPSTR buffer);", "int WINAPI KorvelGetPaperSize(LPSTR buffer);",
     "user_guide.md: the prototype of KorvelGetPaperSize differs from the header's"),
    ("a guide without a prototype", "docs/user_guide.md", "int WINAPI KorvelGetCopies(void);\n", "",
     "user_guide.md: KorvelGetCopies has no prototype"),
    ("a C binding of VediFile from Korvel", "examples/c/bind_by_name.c",
     "bind_export(drubel, \"VediFile\")", "bind_export(korvel, \"VediFile\")",
     "VediFile is bound from Korvel.dll, it lives in Drubel.dll"),
    # The Unicode entries.
    ("a C function type of a Unicode query with an ANSI buffer", "examples/c/bind_by_name.c",
     "typedef int(WINAPI *GetTextWFn)(LPWSTR buffer);", "typedef int(WINAPI *GetTextWFn)(LPSTR buffer);",
     "bind_by_name.c: KorvelGetPaperNameW: parameter 1 is a buffer, the header has a wide buffer"),
    ("a C Unicode print given an ANSI header", "examples/c/bind_by_name.c",
     "LPCWSTR header, LPCWSTR footer", "LPCSTR header, LPCWSTR footer",
     "bind_by_name.c: KorvelExecWBPrintW: parameter 4 is a text, the header has a wide text"),
    ("a Unicode C# query with CharSet.Ansi", "examples/csharp/Korvel.cs",
     "EntryPoint = \"KorvelGetPrinterNameW\", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode",
     "EntryPoint = \"KorvelGetPrinterNameW\", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi",
     "Korvel.cs: KorvelGetPrinterNameW: parameter 1 is a buffer, the header has a wide buffer"),
    ("a Unicode C# declaration without CharSet.Unicode", "examples/csharp/Korvel.cs",
     "EntryPoint = \"KorvelExecWBPreviewW\", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode,",
     "EntryPoint = \"KorvelExecWBPreviewW\", CallingConvention = CallingConvention.StdCall,",
     "KorvelExecWBPreviewW: parameter 1 is a text of no stated character set, the header has a wide text"),
    ("a Unicode C# declaration with CharSet.Auto", "examples/csharp/Korvel.cs",
     "EntryPoint = \"KorvelExecWBPrintListW\", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode,",
     "EntryPoint = \"KorvelExecWBPrintListW\", CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Auto,",
     "KorvelExecWBPrintListW: parameter 1 is a text of no stated character set, the header has a wide text"),
    ("a C# Unicode text marshalled as LPStr", "examples/csharp/Korvel.cs",
     "KorvelExecWBPageSetupW(string margins,", "KorvelExecWBPageSetupW([MarshalAs(UnmanagedType.LPStr)] string margins,",
     "KorvelExecWBPageSetupW: parameter 1 is a text, the header has a wide text"),
    ("a C# Unicode declaration bound to the ANSI entry", "examples/csharp/Korvel.cs",
     "EntryPoint = \"KorvelGetPaperNameW\"", "EntryPoint = \"KorvelGetPaperName\"",
     "Korvel.cs: KorvelGetPaperNameW is not declared"),
    ("a Python Unicode query with c_char_p", "examples/python/korvel.py",
     "KorvelGetPrinterNameW.argtypes = [c_wchar_p]", "KorvelGetPrinterNameW.argtypes = [c_char_p]",
     "korvel.py: KorvelGetPrinterNameW: parameter 1 is a string, the header has a wide buffer"),
    ("a Python ANSI query with c_wchar_p", "examples/python/korvel.py",
     "KorvelGetPaperSize.argtypes = [c_int, c_char_p]", "KorvelGetPaperSize.argtypes = [c_int, c_wchar_p]",
     "korvel.py: KorvelGetPaperSize: parameter 2 is a wide string, the header has a buffer"),
    ("a VBA 7 Unicode text declared as String", "examples/vb6/Korvel64.bas",
     "KorvelExecWBPageSetupW Lib \"Korvel.dll\" (ByVal margins As LongPtr",
     "KorvelExecWBPageSetupW Lib \"Korvel.dll\" (ByVal margins As String",
     "Korvel64.bas: KorvelExecWBPageSetupW: parameter 1 is a string, the header has a wide text"),
    ("a VBA 7 Unicode buffer as Long, cut in 64-bit Office", "examples/vb6/Korvel64.bas",
     "KorvelGetPrinterNameW Lib \"Korvel.dll\" (ByVal buffer As LongPtr)",
     "KorvelGetPrinterNameW Lib \"Korvel.dll\" (ByVal buffer As Long)",
     "Korvel64.bas (Win64): KorvelGetPrinterNameW: parameter 1 is an int, the header has a wide buffer"),
    ("a VB6 Unicode text declared as String", "examples/vb6/Korvel.bas",
     "KorvelExecWBPrintW Lib \"Korvel.dll\" (ByVal url As Long", "KorvelExecWBPrintW Lib \"Korvel.dll\" (ByVal url As String",
     "Korvel.bas: KorvelExecWBPrintW: parameter 1 is a string, the header has a wide text"),
    ("a VB6 Unicode call given the String itself", "examples/vb6/Korvel.bas",
     "KorvelExecWBPrintW(StrPtr(url),", "KorvelExecWBPrintW(url,",
     "Korvel.bas: a call of KorvelExecWBPrintW passes url as parameter 1, a wide text: pass StrPtr(url)"),
    ("a VB6 Unicode call as a statement without StrPtr", "examples/vb6/Korvel.bas",
     "result = KorvelGetPaperNameW(StrPtr(buffer))", "KorvelGetPaperNameW buffer",
     "Korvel.bas: a call of KorvelGetPaperNameW passes buffer as parameter 1, a wide buffer"),
    ("a VB6 ANSI query given StrPtr", "examples/vb6/Korvel.bas",
     "If KorvelGetPaperName(paper) = 0", "If KorvelGetPaperName(StrPtr(paper)) = 0",
     "Korvel.bas: a call of KorvelGetPaperName passes StrPtr(paper) as parameter 1, a buffer"),
    ("a VBA 7 Unicode call with its arguments swapped", "examples/vb6/Korvel64.bas",
     "KorvelGetMarginsW(unit, StrPtr(buffer))", "KorvelGetMarginsW(StrPtr(buffer), unit)",
     "Korvel64.bas: a call of KorvelGetMarginsW passes unit as parameter 2, a wide buffer"),
    ("a Unicode entry that takes other arguments than its twin", "include/korvel.h",
     "int WINAPI KorvelGetMarginsW(int unit, LPWSTR buffer);", "int WINAPI KorvelGetMarginsW(LPWSTR buffer, int unit);",
     "include/korvel.h: KorvelGetMarginsW does not take what KorvelGetMargins takes"),
    ("a Unicode entry with an ANSI buffer", "include/korvel.h",
     "int WINAPI KorvelGetPaperNameW(LPWSTR buffer);", "int WINAPI KorvelGetPaperNameW(LPSTR buffer);",
     "include/korvel.h: KorvelGetPaperNameW takes no wide text"),
    ("a text export without its Unicode entry", "include/korvel.h",
     "int WINAPI KorvelGetPaperSizeW(int unit, LPWSTR buffer);\n", "",
     "include/korvel.h: KorvelGetPaperSize takes text but has no Unicode entry KorvelGetPaperSizeW"),
    ("a guide prototype of a Unicode entry with an ANSI buffer", "docs/user_guide.md",
     "int WINAPI KorvelGetPaperNameW(LPWSTR buffer);", "int WINAPI KorvelGetPaperNameW(LPSTR buffer);",
     "user_guide.md: the prototype of KorvelGetPaperNameW differs from the header's"),
    ("a guide showing a prototype twice, differently", "docs/user_guide.md",
     "int WINAPI KorvelGetCopies(void);\n",
     "int WINAPI KorvelGetCopies(void);\nint WINAPI KorvelGetPrinterNameW(LPSTR buffer);\n",
     "user_guide.md: two prototypes of KorvelGetPrinterNameW differ"),
]

# Other forms of the same declarations, which the check accepts:
# (what, file, text replaced, replacement)
EQUIVALENTS = [
    ("C# Unicode texts by MarshalAs(LPWStr) under CharSet.Ansi", "examples/csharp/Korvel.cs",
     "EntryPoint = \"KorvelExecWBPageSetupW\", CallingConvention = CallingConvention.StdCall, "
     "CharSet = CharSet.Unicode, ExactSpelling = true)]\n"
     "        public static extern int KorvelExecWBPageSetupW(string margins, string paper_name, int orientation, "
     "string printer);",
     "EntryPoint = \"KorvelExecWBPageSetupW\", CallingConvention = CallingConvention.StdCall, "
     "CharSet = CharSet.Ansi, ExactSpelling = true)]\n"
     "        public static extern int KorvelExecWBPageSetupW([MarshalAs(UnmanagedType.LPWStr)] string margins, "
     "[MarshalAs(UnmanagedType.LPWStr)] string paper_name, int orientation, "
     "[MarshalAs(UnmanagedType.LPWStr)] string printer);"),
    ("a C# Unicode query declared on one line, named as the export", "examples/csharp/Korvel.cs",
     "[DllImport(Dll, EntryPoint = \"KorvelGetPaperNameW\", CallingConvention = CallingConvention.StdCall, "
     "CharSet = CharSet.Unicode, ExactSpelling = true)]\n        public static extern",
     "[DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, "
     "ExactSpelling = true)] public static extern"),
    ("a VB6 Unicode call as a statement", "examples/vb6/Korvel.bas",
     "result = KorvelGetPaperNameW(StrPtr(buffer))", "KorvelGetPaperNameW StrPtr(buffer)"),
    ("a VBA 7 Unicode call through Call", "examples/vb6/Korvel64.bas",
     "result = KorvelGetPaperNameW(StrPtr(buffer))", "Call KorvelGetPaperNameW(StrPtr(buffer))"),
    ("a Python binding through ctypes' own names", "examples/python/korvel.py",
     "KorvelGetPrinterNameW.argtypes = [c_wchar_p]", "KorvelGetPrinterNameW.argtypes = [ctypes.c_wchar_p]"),
]


def make_tree():
    tree = tempfile.mkdtemp(prefix="bindings-")
    for rel in FILES:
        os.makedirs(os.path.join(tree, os.path.dirname(rel)), exist_ok=True)
        shutil.copy(os.path.join(ROOT, rel), os.path.join(tree, rel))
    os.makedirs(os.path.join(tree, "print_library"), exist_ok=True)
    with open(os.path.join(tree, "print_library", "Korvel.def"), "w") as f:
        f.write("LIBRARY Korvel.dll\nEXPORTS\n" + "".join(f"    {n}\n" for n in KORVEL_EXPORTS))
    return tree


def plant(tree, rel, old, new):
    path = os.path.join(tree, rel)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if text.count(old) != 1:
        raise AssertionError(f"{rel}: the text to replace occurs {text.count(old)} times: {old!r}")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new))


def errors_with(rel, old, new):
    """What the check reports on a copy of the tree with one text replaced."""
    tree = make_tree()
    try:
        plant(tree, rel, old, new)
        return check_bindings.check_tree(tree)
    finally:
        shutil.rmtree(tree)


class BindingCheck(unittest.TestCase):
    def setUp(self):
        self.tree = make_tree()

    def tearDown(self):
        shutil.rmtree(self.tree)

    def test_the_bindings_agree_with_a_complete_export_list(self):
        self.assertEqual(check_bindings.check_tree(self.tree), [])

    def test_each_planted_mismatch_is_reported(self):
        for what, rel, old, new, fragment in MISMATCHES:
            with self.subTest(what):
                errors = errors_with(rel, old, new)
                self.assertTrue(any(fragment in e for e in errors), f"{fragment!r} not in {errors}")

    def test_other_forms_of_the_same_declarations_are_accepted(self):
        for what, rel, old, new in EQUIVALENTS:
            with self.subTest(what):
                self.assertEqual(errors_with(rel, old, new), [])

    def test_every_export_is_found_in_every_language_binding(self):
        listing = []
        check_bindings.check_tree(self.tree, listing)
        for rel in ("examples/vb6/Korvel.bas", "examples/csharp/Korvel.cs", "examples/python/korvel.py"):
            names = sorted(b.name for b in listing if b.where == rel)
            self.assertEqual(names, sorted(KORVEL_EXPORTS + ["VediFile", "VediFileW"]), rel)


class DecoratedExportList(unittest.TestCase):
    HEADER = ("int WINAPI Three(LPCSTR a, int b, LPSTR c);\n"
              "int WINAPI ThreeW(LPCWSTR a, int b, LPWSTR c);\n"
              "int WINAPI None(void);\n"
              "HRESULT WINAPI Com(REFCLSID rclsid, REFIID riid, LPVOID *ppv);\n"
              "HINSTANCE __cdecl Plain(LPCSTR path);\n")

    def decorate(self, def_text, header=HEADER):
        d = tempfile.mkdtemp(prefix="importdef-")
        try:
            with open(os.path.join(d, "x.def"), "w") as f:
                f.write(def_text)
            with open(os.path.join(d, "x.h"), "w") as f:
                f.write(header)
            return decorated_def(read_def(os.path.join(d, "x.def")), read_header(os.path.join(d, "x.h")))
        finally:
            shutil.rmtree(d)

    def test_names_get_the_size_of_their_arguments_by_convention(self):
        cases = [
            ("Three", "Three@12"),
            ("ThreeW", "ThreeW@12"),
            ("None", "None@0"),
            ("Com PRIVATE", "Com@12 PRIVATE"),
            ("Plain @1", "Plain @1"),
            ("Three @7 NONAME", "Three@12 @7 NONAME"),
            ("Three ; comment", "Three@12"),
        ]
        for entry, line in cases:
            with self.subTest(entry):
                out = self.decorate(f"LIBRARY X.dll\nEXPORTS\n    {entry}\n")
                self.assertEqual(out, f"LIBRARY X.dll\nEXPORTS\n    {line}\n")

    def test_an_export_without_a_prototype_is_refused(self):
        with self.assertRaisesRegex(ValueError, "Missing has no prototype"):
            self.decorate("LIBRARY X.dll\nEXPORTS\n    Three\n    Missing\n")

    def test_a_list_without_a_library_line_is_refused(self):
        with self.assertRaisesRegex(ValueError, "no LIBRARY line"):
            self.decorate("EXPORTS\n    Three\n")

    def test_the_real_headers_give_the_sizes_of_their_exports(self):
        korvel = read_header(os.path.join(ROOT, "include", "korvel.h"))
        sizes = {name: p.arg_bytes for name, p in korvel.items()}
        # A Unicode entry's arguments take as many bytes as its ANSI twin's.
        self.assertEqual(sizes, {
            "KorvelExecWBPrint": 36, "KorvelExecWBPreview": 28, "KorvelExecWBPrintList": 36,
            "KorvelExecWBPreviewList": 28, "KorvelExecWBPageSetup": 16, "KorvelGetMargins": 8,
            "KorvelGetPaperSize": 8, "KorvelGetPaperName": 4, "KorvelGetOrientation": 0,
            "KorvelGetCopies": 0, "KorvelGetPrinterName": 4, "KorvelDummy": 0,
            "DllGetClassObject": 12, "DllCanUnloadNow": 0, "DllRegisterServer": 0,
            "KorvelExecWBPrintW": 36, "KorvelExecWBPreviewW": 28, "KorvelExecWBPrintListW": 36,
            "KorvelExecWBPreviewListW": 28, "KorvelExecWBPageSetupW": 16, "KorvelGetMarginsW": 8,
            "KorvelGetPaperSizeW": 8, "KorvelGetPaperNameW": 4, "KorvelGetPrinterNameW": 4})
        self.assertTrue(all(p.convention == "stdcall" for p in korvel.values()))
        drubel = read_header(os.path.join(ROOT, "include", "drubel.h"))
        self.assertEqual([(n, p.convention, len(p.params)) for n, p in drubel.items()],
                         [("VediFile", "cdecl", 1), ("VediFileW", "cdecl", 1)])


if __name__ == "__main__":
    unittest.main()
