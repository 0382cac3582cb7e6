// The machine the contract cases run on, arranged and read back by one
// adapter per build: rig_sim.cpp arranges the simulation through its test
// controls, rig_wine.cpp the real platform of the Wine environment (its
// registry, profile, two PDF printers, display and shell).
//
// Both give the same machine: a user, a true-colour screen, two printers A
// and B (A the default) of the kind the Wine environment has, and a scratch
// key and profile section of the suite's own, empty at the start of a case.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win.h"
#include "tests/contract/contract_dialog.h"

namespace rig {

// Whether the cases run on Wine, so its known differences from Windows apply.
bool OnWine();

// Before each case: the machine as described above. After each case: what
// the case may have changed outside its scratch areas (printer defaults,
// the default printer, windows, files, associations) is put back.
void Begin();
void End();

// A key under HKEY_CURRENT_USER and a profile section that belong to the
// contract cases alone; both are removed by Begin and End.
extern const char kScratchKey[];
extern const char kScratchSection[];

// Gives an existing key a security that grants only `granted` to everyone
// (the owner keeps the right to change it back).
void GrantOnly(HKEY root, const std::string& path, REGSAM granted);

// The environment's printers; A is the default printer.
std::string PrinterA();
std::string PrinterB();

// Sets the pixels of a bitmap that no device context holds, row by row from
// the top-left (width x height colours).
void PaintBitmap(HBITMAP bitmap, int width, int height, const COLORREF* pixels);

// Waits until `count` documents printed on `printer` since Begin have come
// out (a bounded wait); gives how many came.
int AwaitPrinted(const std::string& printer, int count);

// A top-level window of the calling thread, shown, enabled and active; End
// destroys what is left of it.
HWND NewTopLevelWindow();

// The next message box with this caption: `look` runs while it is up (given
// the box's window), then the box is answered with its OK button.
void WhileMessageBoxUp(const std::string& caption, std::function<void(HWND box)> look);

// The next page-setup dialog owned by `owner`: `look` runs while it is up
// (given its window and caption), then it is answered with OK or Cancel.
void AnswerPageSetup(HWND owner, bool ok, std::function<void(HWND dialog, const std::string& caption)> look);

// The module whose dialog template kContractDialog the cases run.
HINSTANCE DialogModule();
// The text of a running dialog's item, as the user sees it.
std::string DialogItemText(HWND dialog, int id);

// A new empty file whose name ends in `extension` (e.g. ".txt"); End removes
// it. And a path that names no file.
std::string NewFile(const std::string& extension);
std::string MissingFile(const std::string& extension);

// Runs `fn` on a new thread of the process and waits for it to end.
void OnNewThread(const std::function<void()>& fn);

// Runs the bodies at the same time, each on a thread of its own (the first
// on the calling thread), and returns when all have ended. A body blocks only
// in the platform's waits (an object, Sleep, a message wait), where the
// others go on; in the simulation each is a process of its own.
void Together(const std::vector<std::function<void()>>& bodies);

// A top-level window (with a caption, so broadcasts reach it) of another
// thread, which takes its messages until FreezeItsThread; from then on the
// thread takes none, as a program busy with something else, until End.
HWND NewWindowOfAnotherThread();
// The window's thread takes one message (so it is freshly responsive), then
// no more.
void FreezeItsThread(HWND window);

// A top-level window of the calling thread whose procedure is `procedure`
// (what it does not handle goes to the default processing).
using Procedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool* handled)>;
HWND NewWindowWithProcedure(Procedure procedure);

// Makes the shell open files of `extension` with a program that ends at once;
// End removes the association.
void AssociateOpener(const std::string& extension);

}  // namespace rig
