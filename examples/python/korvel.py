"""ctypes bindings of Korvel.dll and Drubel.dll for a 32-bit or 64-bit Windows Python.

A process loads only DLLs of its own bitness: put the 32-bit DLLs (the
package's bin) next to this module and the x64 ones (bin/x64) in its x64
folder, or set DLL_FOLDER below to the folder that holds the right pair.

Python's str is Unicode: the functions at the end (print_page, margins, ...)
call Korvel's Unicode entries, so a page, header or printer name in any
script arrives whole. Run it to see which settings the next print request
will use:
python korvel.py [path-to-open]
"""
import ctypes
import os
import sys
from ctypes import POINTER, WinDLL, CDLL, c_char_p, c_int, c_void_p, c_wchar_p

# The DLLs are loaded by their full path: since Python 3.8, ctypes no longer
# looks for a bare DLL name along the PATH (nor in the current folder).
# The interpreter's pointer size tells its bitness: 8 bytes, a 64-bit Python.
DLL_FOLDER = os.path.dirname(os.path.abspath(__file__))
if ctypes.sizeof(c_void_p) == 8:
    DLL_FOLDER = os.path.join(DLL_FOLDER, "x64")

korvel = WinDLL(os.path.join(DLL_FOLDER, "Korvel.dll"))  # every export: WINAPI (stdcall)
drubel = CDLL(os.path.join(DLL_FOLDER, "Drubel.dll"))    # VediFile: cdecl

# Units of KorvelGetMargins and KorvelGetPaperSize.
UNIT_PIXELS, UNIT_HUNDREDTHS_INCH, UNIT_TENTHS_MM = 1, 2, 3
# Smallest query buffers, terminating zero included: bytes for the ANSI
# entries, characters for the Unicode ones.
MARGINS_BUFFER = 48      # any value; 28 for values from 0 to 999999
PAPER_SIZE_BUFFER = 24   # any value; 14 for values from 0 to 999999
PAPER_NAME_BUFFER = 19
PRINTER_NAME_BUFFER = 1024  # 256 for a default printer's name

KorvelExecWBPrint = korvel.KorvelExecWBPrint
KorvelExecWBPrint.argtypes = [c_char_p, c_int, c_char_p, c_char_p, c_char_p, c_char_p, c_int, c_int, c_char_p]
KorvelExecWBPrint.restype = c_int

KorvelExecWBPreview = korvel.KorvelExecWBPreview
KorvelExecWBPreview.argtypes = [c_char_p, c_char_p, c_char_p, c_char_p, c_char_p, c_int, c_char_p]
KorvelExecWBPreview.restype = c_int

KorvelExecWBPrintList = korvel.KorvelExecWBPrintList
KorvelExecWBPrintList.argtypes = [c_char_p, c_int, c_char_p, c_char_p, c_char_p, c_char_p, c_int, c_int, c_char_p]
KorvelExecWBPrintList.restype = c_int

KorvelExecWBPreviewList = korvel.KorvelExecWBPreviewList
KorvelExecWBPreviewList.argtypes = [c_char_p, c_char_p, c_char_p, c_char_p, c_char_p, c_int, c_char_p]
KorvelExecWBPreviewList.restype = c_int

KorvelExecWBPageSetup = korvel.KorvelExecWBPageSetup
KorvelExecWBPageSetup.argtypes = [c_char_p, c_char_p, c_int, c_char_p]
KorvelExecWBPageSetup.restype = c_int

KorvelGetMargins = korvel.KorvelGetMargins
KorvelGetMargins.argtypes = [c_int, c_char_p]
KorvelGetMargins.restype = c_int

KorvelGetPaperSize = korvel.KorvelGetPaperSize
KorvelGetPaperSize.argtypes = [c_int, c_char_p]
KorvelGetPaperSize.restype = c_int

KorvelGetPaperName = korvel.KorvelGetPaperName
KorvelGetPaperName.argtypes = [c_char_p]
KorvelGetPaperName.restype = c_int

KorvelGetOrientation = korvel.KorvelGetOrientation
KorvelGetOrientation.argtypes = []
KorvelGetOrientation.restype = c_int

KorvelGetCopies = korvel.KorvelGetCopies
KorvelGetCopies.argtypes = []
KorvelGetCopies.restype = c_int

KorvelGetPrinterName = korvel.KorvelGetPrinterName
KorvelGetPrinterName.argtypes = [c_char_p]
KorvelGetPrinterName.restype = c_int

KorvelDummy = korvel.KorvelDummy
KorvelDummy.argtypes = []
KorvelDummy.restype = c_int

# The Unicode entries: the same exports with UTF-16 texts (c_wchar_p takes a
# str; a query writes into a create_unicode_buffer of the sizes above).
KorvelExecWBPrintW = korvel.KorvelExecWBPrintW
KorvelExecWBPrintW.argtypes = [c_wchar_p, c_int, c_wchar_p, c_wchar_p, c_wchar_p, c_wchar_p, c_int, c_int, c_wchar_p]
KorvelExecWBPrintW.restype = c_int

KorvelExecWBPreviewW = korvel.KorvelExecWBPreviewW
KorvelExecWBPreviewW.argtypes = [c_wchar_p, c_wchar_p, c_wchar_p, c_wchar_p, c_wchar_p, c_int, c_wchar_p]
KorvelExecWBPreviewW.restype = c_int

KorvelExecWBPrintListW = korvel.KorvelExecWBPrintListW
KorvelExecWBPrintListW.argtypes = [c_wchar_p, c_int, c_wchar_p, c_wchar_p, c_wchar_p, c_wchar_p, c_int, c_int, c_wchar_p]
KorvelExecWBPrintListW.restype = c_int

KorvelExecWBPreviewListW = korvel.KorvelExecWBPreviewListW
KorvelExecWBPreviewListW.argtypes = [c_wchar_p, c_wchar_p, c_wchar_p, c_wchar_p, c_wchar_p, c_int, c_wchar_p]
KorvelExecWBPreviewListW.restype = c_int

KorvelExecWBPageSetupW = korvel.KorvelExecWBPageSetupW
KorvelExecWBPageSetupW.argtypes = [c_wchar_p, c_wchar_p, c_int, c_wchar_p]
KorvelExecWBPageSetupW.restype = c_int

KorvelGetMarginsW = korvel.KorvelGetMarginsW
KorvelGetMarginsW.argtypes = [c_int, c_wchar_p]
KorvelGetMarginsW.restype = c_int

KorvelGetPaperSizeW = korvel.KorvelGetPaperSizeW
KorvelGetPaperSizeW.argtypes = [c_int, c_wchar_p]
KorvelGetPaperSizeW.restype = c_int

KorvelGetPaperNameW = korvel.KorvelGetPaperNameW
KorvelGetPaperNameW.argtypes = [c_wchar_p]
KorvelGetPaperNameW.restype = c_int

KorvelGetPrinterNameW = korvel.KorvelGetPrinterNameW
KorvelGetPrinterNameW.argtypes = [c_wchar_p]
KorvelGetPrinterNameW.restype = c_int

# The COM entry points (the library serves no class).
DllGetClassObject = korvel.DllGetClassObject
DllGetClassObject.argtypes = [c_void_p, c_void_p, POINTER(c_void_p)]
DllGetClassObject.restype = ctypes.c_long

DllCanUnloadNow = korvel.DllCanUnloadNow
DllCanUnloadNow.argtypes = []
DllCanUnloadNow.restype = ctypes.c_long

DllRegisterServer = korvel.DllRegisterServer
DllRegisterServer.argtypes = []
DllRegisterServer.restype = ctypes.c_long

# Above 32: the shell started the open; else the shell's error (2: not found).
VediFile = drubel.VediFile
VediFile.argtypes = [c_char_p]
VediFile.restype = c_void_p

VediFileW = drubel.VediFileW
VediFileW.argtypes = [c_wchar_p]
VediFileW.restype = c_void_p


def _text(query, size, *args):
    """Runs a Unicode query that writes into a buffer; its text, or None on failure."""
    buffer = ctypes.create_unicode_buffer(size)
    if query(*args, buffer) != 1:
        return None
    return buffer.value


def margins(unit=UNIT_HUNDREDTHS_INCH):
    """'left|right|top|bottom' in the unit asked for."""
    return _text(KorvelGetMarginsW, MARGINS_BUFFER, unit)


def paper_size(unit=UNIT_HUNDREDTHS_INCH):
    """'width|height' in the unit asked for."""
    return _text(KorvelGetPaperSizeW, PAPER_SIZE_BUFFER, unit)


def paper_name():
    return _text(KorvelGetPaperNameW, PAPER_NAME_BUFFER)


def printer_name():
    return _text(KorvelGetPrinterNameW, PRINTER_NAME_BUFFER)


def print_page(url, margins="", header="", footer="", paper="", orientation=1, copies=1,
               printer="", show_print_dialog=False):
    """Prints one page; True when the print run ended with OK. Give the
    browser an absolute path or address (os.path.abspath for a file)."""
    return KorvelExecWBPrintW(url, 1 if show_print_dialog else 0, margins, header, footer, paper,
                              orientation, copies, printer) == 1


def preview_page(url, margins="", header="", footer="", paper="", orientation=1, printer=""):
    """Shows the print preview of one page; True once it was shown and closed."""
    return KorvelExecWBPreviewW(url, margins, header, footer, paper, orientation, printer) == 1


def page_setup(margins="", paper="", orientation=1, printer=""):
    """Shows the page-setup dialog; True when the user confirmed it."""
    return KorvelExecWBPageSetupW(margins, paper, orientation, printer) == 1


def open_file(path):
    """Opens a file with its associated program; the shell's result (above 32:
    the open started). The path passes whole, in any script."""
    return VediFileW(path) or 0


if __name__ == "__main__":
    print("margins (1/100 inch):", margins())
    print("paper size (1/10 mm):", paper_size(UNIT_TENTHS_MM))
    print("paper name:", paper_name())
    print("printer:", printer_name())
    print("orientation:", KorvelGetOrientation())
    print("copies:", KorvelGetCopies())
    if len(sys.argv) > 1:
        print("open:", open_file(sys.argv[1]))
