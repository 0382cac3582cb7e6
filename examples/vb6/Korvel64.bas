Attribute VB_Name = "KorvelApi64"
' Declarations of Korvel.dll and Drubel.dll for VBA 7 (Office 2010 and later),
' in 32-bit and in 64-bit Office alike; Korvel.bas is the one for VB6 and older
' VBA. A 64-bit Office loads only 64-bit DLLs (a 32-bit one gives error 48,
' "File not found"): there KorvelLoadLibraries loads the package's bin\x64
' copies, in 32-bit Office those of bin. Call it once before the first export.
' PtrSafe marks each Declare as checked for 64 bits; LongPtr is a pointer-sized
' value (the module handle, an export's address, VediFile's result, a text's
' StrPtr). The exports' numbers stay Long (32 bits) in both.
' VBA's own strings are Unicode, and what the ANSI code page cannot hold (a
' header in Greek on a Western system) is lost on the way through a String
' parameter: the Unicode entries below take them whole. KorvelPrint,
' KorvelPrinterName and the other functions at the end call them with
' ordinary Strings.
Option Explicit

#If VBA7 Then

Public Type GUID
    Data1 As Long
    Data2 As Integer
    Data3 As Integer
    Data4(0 To 7) As Byte
End Type

Public Const KORVEL_UNIT_PIXELS As Long = 1
Public Const KORVEL_UNIT_HUNDREDTHS_INCH As Long = 2
Public Const KORVEL_UNIT_TENTHS_MM As Long = 3

Public Declare PtrSafe Function KorvelExecWBPrint Lib "Korvel.dll" (ByVal url As String, ByVal show_print_dialog As Long, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal copies As Long, ByVal printer As String) As Long
Public Declare PtrSafe Function KorvelExecWBPreview Lib "Korvel.dll" (ByVal url As String, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal printer As String) As Long
Public Declare PtrSafe Function KorvelExecWBPrintList Lib "Korvel.dll" (ByVal url_list As String, ByVal show_print_dialog As Long, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal copies As Long, ByVal printer As String) As Long
Public Declare PtrSafe Function KorvelExecWBPreviewList Lib "Korvel.dll" (ByVal url_list As String, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal printer As String) As Long
Public Declare PtrSafe Function KorvelExecWBPageSetup Lib "Korvel.dll" (ByVal margins As String, ByVal paper_name As String, ByVal orientation As Long, ByVal printer As String) As Long

' Queries. Buffers: margins 28 characters (48 for any value), paper size 14
' (24), paper name 19, printer name 256 or the longest printer name plus one.
Public Declare PtrSafe Function KorvelGetMargins Lib "Korvel.dll" (ByVal unit As Long, ByVal buffer As String) As Long
Public Declare PtrSafe Function KorvelGetPaperSize Lib "Korvel.dll" (ByVal unit As Long, ByVal buffer As String) As Long
Public Declare PtrSafe Function KorvelGetPaperName Lib "Korvel.dll" (ByVal buffer As String) As Long
Public Declare PtrSafe Function KorvelGetOrientation Lib "Korvel.dll" () As Long
Public Declare PtrSafe Function KorvelGetCopies Lib "Korvel.dll" () As Long
Public Declare PtrSafe Function KorvelGetPrinterName Lib "Korvel.dll" (ByVal buffer As String) As Long
Public Declare PtrSafe Function KorvelDummy Lib "Korvel.dll" () As Long

' The Unicode entries: the same exports with UTF-16 texts. A Declare's
' String parameter is always converted to ANSI, so each text is a ByVal
' LongPtr that takes StrPtr(text), the address of VBA's own UTF-16 string; a
' query's buffer is String$(n, vbNullChar) passed by StrPtr, n characters as
' above.
Public Declare PtrSafe Function KorvelExecWBPrintW Lib "Korvel.dll" (ByVal url As LongPtr, ByVal show_print_dialog As Long, ByVal margins As LongPtr, ByVal header As LongPtr, ByVal footer As LongPtr, ByVal paper_name As LongPtr, ByVal orientation As Long, ByVal copies As Long, ByVal printer As LongPtr) As Long
Public Declare PtrSafe Function KorvelExecWBPreviewW Lib "Korvel.dll" (ByVal url As LongPtr, ByVal margins As LongPtr, ByVal header As LongPtr, ByVal footer As LongPtr, ByVal paper_name As LongPtr, ByVal orientation As Long, ByVal printer As LongPtr) As Long
Public Declare PtrSafe Function KorvelExecWBPrintListW Lib "Korvel.dll" (ByVal url_list As LongPtr, ByVal show_print_dialog As Long, ByVal margins As LongPtr, ByVal header As LongPtr, ByVal footer As LongPtr, ByVal paper_name As LongPtr, ByVal orientation As Long, ByVal copies As Long, ByVal printer As LongPtr) As Long
Public Declare PtrSafe Function KorvelExecWBPreviewListW Lib "Korvel.dll" (ByVal url_list As LongPtr, ByVal margins As LongPtr, ByVal header As LongPtr, ByVal footer As LongPtr, ByVal paper_name As LongPtr, ByVal orientation As Long, ByVal printer As LongPtr) As Long
Public Declare PtrSafe Function KorvelExecWBPageSetupW Lib "Korvel.dll" (ByVal margins As LongPtr, ByVal paper_name As LongPtr, ByVal orientation As Long, ByVal printer As LongPtr) As Long
Public Declare PtrSafe Function KorvelGetMarginsW Lib "Korvel.dll" (ByVal unit As Long, ByVal buffer As LongPtr) As Long
Public Declare PtrSafe Function KorvelGetPaperSizeW Lib "Korvel.dll" (ByVal unit As Long, ByVal buffer As LongPtr) As Long
Public Declare PtrSafe Function KorvelGetPaperNameW Lib "Korvel.dll" (ByVal buffer As LongPtr) As Long
Public Declare PtrSafe Function KorvelGetPrinterNameW Lib "Korvel.dll" (ByVal buffer As LongPtr) As Long

' The COM entry points (the library serves no class); ppv receives a pointer.
Public Declare PtrSafe Function DllGetClassObject Lib "Korvel.dll" (ByRef rclsid As GUID, ByRef riid As GUID, ByRef ppv As LongPtr) As Long
Public Declare PtrSafe Function DllCanUnloadNow Lib "Korvel.dll" () As Long
Public Declare PtrSafe Function DllRegisterServer Lib "Korvel.dll" () As Long

Private Declare PtrSafe Function LoadLibraryA Lib "kernel32" (ByVal lpLibFileName As String) As LongPtr
' The wide LoadLibrary, for a folder whose name the code page cannot hold.
Private Declare PtrSafe Function LoadLibraryW Lib "kernel32" (ByVal lpLibFileName As LongPtr) As LongPtr

#If Win64 Then
' x64 has one calling convention: VediFile is declared like the others. Its
' result is pointer-sized (above 32: the open started; else the shell's
' error, 2: file not found).
Public Declare PtrSafe Function VediFile Lib "Drubel.dll" (ByVal path As String) As LongPtr
' The path whole, in any script: pass StrPtr(path).
Public Declare PtrSafe Function VediFileW Lib "Drubel.dll" (ByVal path As LongPtr) As LongPtr
#Else
' 32-bit Office: VediFile uses the cdecl calling convention, which Declare
' cannot call (error 49, "Bad DLL calling convention"); DrubelCall calls an
' export of Drubel.dll that takes one pointer through DispCallFunc, which
' handles cdecl.
Private Declare PtrSafe Function GetProcAddress Lib "kernel32" (ByVal hModule As LongPtr, ByVal lpProcName As String) As LongPtr
Private Declare PtrSafe Function DispCallFunc Lib "oleaut32" (ByVal pvInstance As LongPtr, ByVal oVft As LongPtr, ByVal cc As Long, ByVal vtReturn As Integer, ByVal cActuals As Long, ByRef prgvt As Integer, ByRef prgpvarg As LongPtr, ByRef pvargResult As Variant) As Long
Private Const CC_CDECL As Long = 1

Private Function DrubelCall(ByVal entry_name As String, ByVal pointer As LongPtr) As LongPtr
    Dim module As LongPtr, entry As LongPtr
    Dim argument As Variant, result As Variant
    Dim types(0) As Integer, arguments(0) As LongPtr
    module = LoadLibraryA("Drubel.dll")
    entry = GetProcAddress(module, entry_name)
    If entry = 0 Then Err.Raise 453, , entry_name & " not found in Drubel.dll"
    argument = pointer
    types(0) = vbLong
    arguments(0) = VarPtr(argument)
    If DispCallFunc(0, entry, CC_CDECL, vbLong, 1, types(0), arguments(0), result) <> 0 Then Err.Raise 5
    DrubelCall = result
End Function

Public Function VediFile(ByVal path As String) As LongPtr
    Dim ansi() As Byte
    ansi = StrConv(path & vbNullChar, vbFromUnicode)
    VediFile = DrubelCall("VediFile", VarPtr(ansi(0)))
End Function

' The path whole, in any script: pass StrPtr(path).
Public Function VediFileW(ByVal path As LongPtr) As LongPtr
    VediFileW = DrubelCall("VediFileW", path)
End Function
#End If

' Loads the DLLs of this Office's bitness from the package folder (the one
' holding bin): the Declares then find them loaded, by name.
Public Sub KorvelLoadLibraries(ByVal package_folder As String)
    Dim bin As String
#If Win64 Then
    bin = package_folder & "\bin\x64\"
#Else
    bin = package_folder & "\bin\"
#End If
    If LoadLibraryW(StrPtr(bin & "Korvel.dll")) = 0 Then Err.Raise 48, , bin & "Korvel.dll could not be loaded"
    If LoadLibraryW(StrPtr(bin & "Drubel.dll")) = 0 Then Err.Raise 48, , bin & "Drubel.dll could not be loaded"
End Sub

' A query's text: the buffer up to its first null character.
Public Function KorvelText(ByVal buffer As String) As String
    Dim zero As Long
    zero = InStr(buffer, vbNullChar)
    If zero > 0 Then KorvelText = Left$(buffer, zero - 1) Else KorvelText = buffer
End Function

' Example: show the settings that the next print request will use.
Public Sub ShowKorvelSettings()
    Dim margins As String, paper As String, printer As String
    margins = String$(48, vbNullChar)
    paper = String$(19, vbNullChar)
    printer = String$(1024, vbNullChar)
    KorvelGetMargins KORVEL_UNIT_HUNDREDTHS_INCH, margins
    If KorvelGetPaperName(paper) = 0 Then paper = "(unknown)"
    If KorvelGetPrinterName(printer) = 0 Then printer = "(unknown)"
    MsgBox "Margins: " & KorvelText(margins) & vbCrLf & _
           "Paper: " & KorvelText(paper) & vbCrLf & _
           "Printer: " & KorvelText(printer) & vbCrLf & _
           "Orientation: " & KorvelGetOrientation() & vbCrLf & _
           "Copies: " & KorvelGetCopies()
End Sub

' The functions that follow call the Unicode entries with ordinary Strings,
' so that every character of them arrives. Each returns the export's result.
Public Function KorvelPrint(ByVal url As String, ByVal show_print_dialog As Long, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal copies As Long, ByVal printer As String) As Long
    KorvelPrint = KorvelExecWBPrintW(StrPtr(url), show_print_dialog, StrPtr(margins), StrPtr(header), StrPtr(footer), StrPtr(paper_name), orientation, copies, StrPtr(printer))
End Function

Public Function KorvelPreview(ByVal url As String, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal printer As String) As Long
    KorvelPreview = KorvelExecWBPreviewW(StrPtr(url), StrPtr(margins), StrPtr(header), StrPtr(footer), StrPtr(paper_name), orientation, StrPtr(printer))
End Function

Public Function KorvelPrintList(ByVal url_list As String, ByVal show_print_dialog As Long, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal copies As Long, ByVal printer As String) As Long
    KorvelPrintList = KorvelExecWBPrintListW(StrPtr(url_list), show_print_dialog, StrPtr(margins), StrPtr(header), StrPtr(footer), StrPtr(paper_name), orientation, copies, StrPtr(printer))
End Function

Public Function KorvelPreviewList(ByVal url_list As String, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal printer As String) As Long
    KorvelPreviewList = KorvelExecWBPreviewListW(StrPtr(url_list), StrPtr(margins), StrPtr(header), StrPtr(footer), StrPtr(paper_name), orientation, StrPtr(printer))
End Function

Public Function KorvelPageSetup(ByVal margins As String, ByVal paper_name As String, ByVal orientation As Long, ByVal printer As String) As Long
    KorvelPageSetup = KorvelExecWBPageSetupW(StrPtr(margins), StrPtr(paper_name), orientation, StrPtr(printer))
End Function

' The queries: on success (1) text receives the answer; on failure (0) it
' is left as it was.
Public Function KorvelMargins(ByVal unit As Long, ByRef text As String) As Long
    Dim buffer As String, result As Long
    buffer = String$(48, vbNullChar)
    result = KorvelGetMarginsW(unit, StrPtr(buffer))
    If result = 1 Then text = KorvelText(buffer)
    KorvelMargins = result
End Function

Public Function KorvelPaperSize(ByVal unit As Long, ByRef text As String) As Long
    Dim buffer As String, result As Long
    buffer = String$(24, vbNullChar)
    result = KorvelGetPaperSizeW(unit, StrPtr(buffer))
    If result = 1 Then text = KorvelText(buffer)
    KorvelPaperSize = result
End Function

Public Function KorvelPaperName(ByRef text As String) As Long
    Dim buffer As String, result As Long
    buffer = String$(19, vbNullChar)
    result = KorvelGetPaperNameW(StrPtr(buffer))
    If result = 1 Then text = KorvelText(buffer)
    KorvelPaperName = result
End Function

Public Function KorvelPrinterName(ByRef text As String) As Long
    Dim buffer As String, result As Long
    buffer = String$(1024, vbNullChar)
    result = KorvelGetPrinterNameW(StrPtr(buffer))
    If result = 1 Then text = KorvelText(buffer)
    KorvelPrinterName = result
End Function

' Example: print a page with a header in Greek ("Report, page N of M"),
' which no Western code page holds; ChrW makes the letters, as a VB source
' file is ANSI. page: the page's full path or address.
Public Function PrintWithGreekHeader(ByVal page As String) As Long
    Dim header As String
    header = ChrW(&H391) & ChrW(&H3BD) & ChrW(&H3B1) & ChrW(&H3C6) & ChrW(&H3BF) & ChrW(&H3C1) & ChrW(&H3AC) & _
             ", " & ChrW(&H3C3) & ChrW(&H3B5) & ChrW(&H3BB) & ChrW(&H3AF) & ChrW(&H3B4) & ChrW(&H3B1) & " &p " & _
             ChrW(&H3B1) & ChrW(&H3C0) & ChrW(&H3CC) & " &P"
    PrintWithGreekHeader = KorvelPrint(page, 0, "75|75|75|75", header, "&u&b&d", "A4", 1, 1, "")
End Function

#End If
