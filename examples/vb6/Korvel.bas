Attribute VB_Name = "KorvelApi"
' Declarations of Korvel.dll and Drubel.dll for Visual Basic 6 and 32-bit VBA
' (for VBA 7, 64-bit Office among them: Korvel64.bas).
' Put both DLLs next to the program (or the document's host) or on the PATH.
' Texts are passed ByVal As String (VB converts them to ANSI); a query writes
' into a String that the caller has filled beforehand, so give it the room
' that korvel.h asks for and cut it at its first null character afterwards.
Option Explicit

Public Type GUID
    Data1 As Long
    Data2 As Integer
    Data3 As Integer
    Data4(0 To 7) As Byte
End Type

' Units of KorvelGetMargins and KorvelGetPaperSize.
Public Const KORVEL_UNIT_PIXELS As Long = 1
Public Const KORVEL_UNIT_HUNDREDTHS_INCH As Long = 2
Public Const KORVEL_UNIT_TENTHS_MM As Long = 3

' Print and preview (margins "left|right|top|bottom" in 1/100 inch; orientation 2 landscape).
Public Declare Function KorvelExecWBPrint Lib "Korvel.dll" (ByVal url As String, ByVal show_print_dialog As Long, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal copies As Long, ByVal printer As String) As Long
Public Declare Function KorvelExecWBPreview Lib "Korvel.dll" (ByVal url As String, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal printer As String) As Long
Public Declare Function KorvelExecWBPrintList Lib "Korvel.dll" (ByVal url_list As String, ByVal show_print_dialog As Long, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal copies As Long, ByVal printer As String) As Long
Public Declare Function KorvelExecWBPreviewList Lib "Korvel.dll" (ByVal url_list As String, ByVal margins As String, ByVal header As String, ByVal footer As String, ByVal paper_name As String, ByVal orientation As Long, ByVal printer As String) As Long
Public Declare Function KorvelExecWBPageSetup Lib "Korvel.dll" (ByVal margins As String, ByVal paper_name As String, ByVal orientation As Long, ByVal printer As String) As Long

' Queries. Buffers: margins 28 characters (48 for any value), paper size 14
' (24), paper name 19, printer name 256 or the longest printer name plus one.
Public Declare Function KorvelGetMargins Lib "Korvel.dll" (ByVal unit As Long, ByVal buffer As String) As Long
Public Declare Function KorvelGetPaperSize Lib "Korvel.dll" (ByVal unit As Long, ByVal buffer As String) As Long
Public Declare Function KorvelGetPaperName Lib "Korvel.dll" (ByVal buffer As String) As Long
Public Declare Function KorvelGetOrientation Lib "Korvel.dll" () As Long
Public Declare Function KorvelGetCopies Lib "Korvel.dll" () As Long
Public Declare Function KorvelGetPrinterName Lib "Korvel.dll" (ByVal buffer As String) As Long
Public Declare Function KorvelDummy Lib "Korvel.dll" () As Long

' The COM entry points (the library serves no class).
Public Declare Function DllGetClassObject Lib "Korvel.dll" (ByRef rclsid As GUID, ByRef riid As GUID, ByRef ppv As Long) As Long
Public Declare Function DllCanUnloadNow Lib "Korvel.dll" () As Long
Public Declare Function DllRegisterServer Lib "Korvel.dll" () As Long

' VediFile uses the cdecl calling convention, which Declare cannot call
' (VB raises error 49, "Bad DLL calling convention"); the function below
' calls it through DispCallFunc, which handles cdecl.
Private Declare Function LoadLibraryA Lib "kernel32" (ByVal lpLibFileName As String) As Long
Private Declare Function GetProcAddress Lib "kernel32" (ByVal hModule As Long, ByVal lpProcName As String) As Long
Private Declare Function DispCallFunc Lib "oleaut32" (ByVal pvInstance As Long, ByVal oVft As Long, ByVal cc As Long, ByVal vtReturn As Integer, ByVal cActuals As Long, ByRef prgvt As Integer, ByRef prgpvarg As Long, ByRef pvargResult As Variant) As Long
Private Const CC_CDECL As Long = 1

' Opens path with its associated program; above 32 means the shell started
' the open, 32 or less is the shell's error (2: file not found).
Public Function VediFile(ByVal path As String) As Long
    Dim module As Long, entry As Long
    Dim ansi() As Byte
    Dim argument As Variant, result As Variant
    Dim types(0) As Integer, arguments(0) As Long
    module = LoadLibraryA("Drubel.dll")
    entry = GetProcAddress(module, "VediFile")
    If entry = 0 Then Err.Raise 453, , "VediFile not found in Drubel.dll"
    ansi = StrConv(path & vbNullChar, vbFromUnicode)
    argument = VarPtr(ansi(0))
    types(0) = vbLong
    arguments(0) = VarPtr(argument)
    If DispCallFunc(0, entry, CC_CDECL, vbLong, 1, types(0), arguments(0), result) <> 0 Then Err.Raise 5
    VediFile = result
End Function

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
