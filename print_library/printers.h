// The default printer (profile section "windows", key "device") and a
// printer's default device mode in the spooler.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win.h"
#include "print_library/frame/handles.h"

// The default printer's name: 1 and `name` set, or 0 and `name` untouched.
// A missing entry gives ",,,".
int ReadDefaultPrinter(std::string* name);

// The pure step: the printer name taken from a "device" entry.
std::string PrinterNameFromDeviceEntry(const std::string& entry);

// The "device" entry word for word, however long; empty when missing (or
// when it cannot be read).
std::string ReadDeviceEntry();

// Puts a "device" entry back word for word (an empty text removes the entry)
// and announces the change: 1, or 0 with nothing changed.
int WriteDeviceEntry(const std::string& entry);

// Makes `name` the default printer: 1, or 0 with nothing changed.
int SwitchDefaultPrinter(const std::string& name);

// A new fixed block holding the printer's current device mode (a DEVMODEA),
// or an empty owner. `size` (optional) receives the block's size, 0 on failure.
UniqueGlobal GetPrinterDeviceMode(const std::string& name, HANDLE printer, DWORD* size = nullptr);

// Records the printer's orientation and paper in SavedValues where those
// entries are empty, then sets the new ones as the printer's defaults.
// 1 when the printer took them, else 0.
int SetPrinterPaperAndOrientation(const std::string& name, int32_t orientation, int32_t paper_code);
