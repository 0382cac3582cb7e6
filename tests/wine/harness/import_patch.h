// Redirects one import of a loaded module: the entry of its import address
// table for `function` of `dll` is made to point at `replacement`, so that
// module alone (not the process, not the system) sees it.
//
//   ImportPatch version(korvel, "kernel32.dll", "GetVersionExA", &As98);
//   if (!version.ok()) ...           // the module does not import it by name
//   ... version.original() ...       // the function the entry pointed at
//   // the entry is put back when `version` goes
#pragma once

#include <windows.h>

#include <cstring>

namespace wtest {

class ImportPatch {
public:
    ImportPatch(HMODULE module, const char* dll, const char* function, const void* replacement) {
        slot_ = FindSlot(module, dll, function);
        if (!slot_) return;
        original_ = reinterpret_cast<void*>(*slot_);
        Write(reinterpret_cast<ULONG_PTR>(replacement));
    }
    ~ImportPatch() {
        if (slot_) Write(reinterpret_cast<ULONG_PTR>(original_));
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool ok() const { return slot_ != nullptr; }
    void* original() const { return original_; }

private:
    static ULONG_PTR* FindSlot(HMODULE module, const char* dll, const char* function) {
        if (!module) return nullptr;
        BYTE* base = reinterpret_cast<BYTE*>(module);
        auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (!dir.VirtualAddress) return nullptr;
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
            // The names come from the lookup table; the bound addresses sit
            // at the same positions in the address table.
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk
                                                                                              : d->FirstThunk));
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                    return reinterpret_cast<ULONG_PTR*>(&slots->u1.Function);
            }
        }
        return nullptr;
    }
    void Write(ULONG_PTR value) {
        DWORD old = 0;
        if (!VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old)) return;
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, old, &old);
    }

    ULONG_PTR* slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace wtest
