#!/usr/bin/env python3
"""Tests of the Python example's functions (examples/python/korvel.py, or
the module given as the first argument): run with ctypes' loaders replaced
by recorders whose exports convert their arguments by the argtypes the
module set, as ctypes does, they call Korvel's Unicode entries with Python's
own str, whole, and give back what an entry wrote into its buffer.

usage: test_python_example.py [korvel.py] [unittest options]
"""
import ctypes
import importlib.util
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
MODULE = os.path.join(HERE, "..", "..", "examples", "python", "korvel.py")

# Texts no Western code page holds: Greek, Chinese, Cyrillic, and a
# character beyond the 16-bit range (two UTF-16 units).
PAGE = "C:\\Berichte\\\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac \u62a5\u544a.html"
HEADER = "&w&b\u03a3\u03b5\u03bb\u03af\u03b4\u03b1 &p \u2192 &P \U0001F5B6"
PRINTER = "\u041f\u0435\u0447\u0430\u0442\u044c B\u00fcro"


class Export:
    """An export: converts each argument by its argtype (a str where a
    c_char_p is declared is refused, as ctypes refuses it), records the call
    and runs the test's behaviour for it."""

    def __init__(self, name, calls, behaviour):
        self.name, self.calls, self.behaviour = name, calls, behaviour
        self.argtypes, self.restype = None, None

    def __call__(self, *args):
        if self.argtypes is None:
            raise AssertionError(f"{self.name} is called without argtypes")
        if len(args) != len(self.argtypes):
            raise TypeError(f"{self.name} takes {len(self.argtypes)} arguments ({len(args)} given)")
        for kind, arg in zip(self.argtypes, args):
            kind.from_param(arg)  # TypeError / ArgumentError as ctypes gives
        self.calls.append((self.name, args))
        return self.behaviour.get(self.name, lambda *a: 1)(*args)


class Library:
    def __init__(self, calls, behaviour):
        self._calls, self._behaviour = calls, behaviour

    def __getattr__(self, name):
        export = Export(name, self._calls, self._behaviour)
        setattr(self, name, export)
        return export


def load(module_path, behaviour):
    """The module, loaded with recording libraries; and the list of calls."""
    calls = []
    saved = getattr(ctypes, "WinDLL", None), ctypes.CDLL
    ctypes.WinDLL = lambda path, *a, **k: Library(calls, behaviour)
    ctypes.CDLL = lambda path, *a, **k: Library(calls, behaviour)
    try:
        found = importlib.util.spec_from_file_location("korvel_example_calls", module_path)
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
    finally:
        if saved[0] is None:
            del ctypes.WinDLL
        else:
            ctypes.WinDLL = saved[0]
        ctypes.CDLL = saved[1]
    return module, calls


def writes(text, at_least):
    """A query that writes text into its buffer (the last argument), having
    checked that the buffer holds at least the characters the header asks."""
    def query(*args):
        buffer = args[-1]
        characters = ctypes.sizeof(buffer) // ctypes.sizeof(ctypes.c_wchar)
        if characters < at_least:
            raise AssertionError(f"a buffer of {characters} characters, the header asks {at_least}")
        buffer.value = text
        return 1
    return query


class PythonExample(unittest.TestCase):
    module_path = MODULE

    def test_requests_pass_python_strings_whole_to_the_unicode_entries(self):
        module, calls = load(self.module_path, {})
        cases = [
            (lambda: module.print_page(PAGE, "75|75|50|100", HEADER, "&u", "A4", 2, 3, PRINTER),
             ("KorvelExecWBPrintW", (PAGE, 0, "75|75|50|100", HEADER, "&u", "A4", 2, 3, PRINTER))),
            (lambda: module.print_page(PAGE, show_print_dialog=True),
             ("KorvelExecWBPrintW", (PAGE, 1, "", "", "", "", 1, 1, ""))),
            (lambda: module.preview_page(PAGE, header=HEADER, printer=PRINTER),
             ("KorvelExecWBPreviewW", (PAGE, "", HEADER, "", "", 1, PRINTER))),
            (lambda: module.page_setup("10|20", "Letter", 2, PRINTER),
             ("KorvelExecWBPageSetupW", ("10|20", "Letter", 2, PRINTER))),
        ]
        for call, expected in cases:
            with self.subTest(expected[0]):
                del calls[:]
                self.assertIs(call(), True)
                self.assertEqual(calls, [expected])

    def test_a_request_that_fails_gives_false(self):
        failing = {name: (lambda *a: 0) for name in
                   ("KorvelExecWBPrintW", "KorvelExecWBPreviewW", "KorvelExecWBPageSetupW")}
        module, _ = load(self.module_path, failing)
        self.assertIs(module.print_page(PAGE), False)
        self.assertIs(module.preview_page(PAGE), False)
        self.assertIs(module.page_setup(), False)

    def test_queries_give_what_the_unicode_entry_wrote(self):
        longest_margins = "-2147483648|-2147483648|-2147483648|-214748364"  # 47 characters
        behaviour = {
            "KorvelGetMarginsW": writes(longest_margins, 48),
            "KorvelGetPaperSizeW": writes("002100|002969", 24),
            "KorvelGetPaperNameW": writes("B5(JIS) Transverse", 19),
            "KorvelGetPrinterNameW": writes(PRINTER, 256),
        }
        module, calls = load(self.module_path, behaviour)
        cases = [
            (lambda: module.margins(3), longest_margins, ("KorvelGetMarginsW", 3)),
            (lambda: module.paper_size(), "002100|002969", ("KorvelGetPaperSizeW", 2)),
            (module.paper_name, "B5(JIS) Transverse", ("KorvelGetPaperNameW",)),
            (module.printer_name, PRINTER, ("KorvelGetPrinterNameW",)),
        ]
        for query, text, (export, *leading) in cases:
            with self.subTest(export):
                del calls[:]
                self.assertEqual(query(), text)
                self.assertEqual([(name, args[:-1]) for name, args in calls], [(export, tuple(leading))])

    def test_a_query_that_fails_gives_none(self):
        failing = {name: (lambda *a: 0) for name in
                   ("KorvelGetMarginsW", "KorvelGetPaperSizeW", "KorvelGetPaperNameW", "KorvelGetPrinterNameW")}
        module, _ = load(self.module_path, failing)
        for query in (module.margins, module.paper_size, module.paper_name, module.printer_name):
            with self.subTest(query.__name__):
                self.assertIsNone(query())


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1].endswith(".py"):
        PythonExample.module_path = os.path.abspath(sys.argv.pop(1))
    unittest.main()
