Attribute VB_Name = "KorvelApi64"
' Declarations of Korvel.dll and Drubel.dll for VBA 7 (Office 2010 and later),
' in 32-bit and in 64-bit Office alike; Korvel.bas is the one for VB6 and older
' VBA. A 64-bit Office loads only 64-bit DLLs (a 32-bit one gives error 48,
' "File not found"): there KorvelLoadLibraries loads the package's bin\x64
' copies, in 32-bit Office those of bin. Call it once before the first export.
' PtrSafe marks each Declare as checked for 64 bits; LongPtr is a pointer-sized
' value (the module handle, an export's address, VediFile's result). The
' exports' numbers stay Long (32 bits) in both.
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

' The COM entry points (the library serves no class); ppv receives a pointer.
Public Declare PtrSafe Function DllGetClassObject Lib "Korvel.dll" (ByRef rclsid As GUID, ByRef riid As GUID, ByRef ppv As LongPtr) As Long
Public Declare PtrSafe Function DllCanUnloadNow Lib "Korvel.dll" () As Long
Public Declare PtrSafe Function DllRegisterServer Lib "Korvel.dll" () As Long

Private Declare PtrSafe Function LoadLibraryA Lib "kernel32" (ByVal lpLibFileName As String) As LongPtr

#If Win64 Then
' x64 has one calling convention: VediFile is declared like the others. Its
' result is pointer-sized (above 32: the open started; else the shell's
' error, 2: file not found).
Public Declare PtrSafe Function VediFile Lib "Drubel.dll" (ByVal path As String) As LongPtr
#Else
' 32-bit Office: VediFile uses the cdecl calling convention, which Declare
' cannot call (error 49, "Bad DLL calling convention"); it is called through
' DispCallFunc, which handles cdecl.
Private Declare PtrSafe Function GetProcAddress Lib "kernel32" (ByVal hModule As LongPtr, ByVal lpProcName As String) As LongPtr
Private Declare PtrSafe Function DispCallFunc Lib "oleaut32" (ByVal pvInstance As LongPtr, ByVal oVft As LongPtr, ByVal cc As Long, ByVal vtReturn As Integer, ByVal cActuals As Long, ByRef prgvt As Integer, ByRef prgpvarg As LongPtr, ByRef pvargResult As Variant) As Long
Private Const CC_CDECL As Long = 1

Public Function VediFile(ByVal path As String) As LongPtr
    Dim module As LongPtr, entry As LongPtr
    Dim ansi() As Byte
    Dim argument As Variant, result As Variant
    Dim types(0) As Integer, arguments(0) As LongPtr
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
    If LoadLibraryA(bin & "Korvel.dll") = 0 Then Err.Raise 48, , bin & "Korvel.dll could not be loaded"
    If LoadLibraryA(bin & "Drubel.dll") = 0 Then Err.Raise 48, , bin & "Drubel.dll could not be loaded"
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

#End If
