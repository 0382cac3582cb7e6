#!/usr/bin/env python3
"""Checks the facts of a PE32 (or, with --arch x64, PE32+) binary that hosts depend on.

  pe_check.py FILE --subsystem gui|console|dll [--arch x86|x64] [--exports NAME@ORD ...]
                   [--names-only] [--allow-import DLL ...] [--imports-allowed LIST] [--show]
  pe_check.py --list-imports FILE...
  pe_check.py --unlisted-in LIST FILE...

Machine i386, PE32 optional header, an operating system and subsystem version
that Windows 95/98 and NT 4.0 load (4.0 at most), the subsystem (gui: a GUI
program; console: a console program; dll: a library), the export table
exactly as given (names and ordinals, or names only with --names-only),
imports only from system DLLs and msvcrt, and, with --imports-allowed, every
imported function in LIST. With --arch x64: machine AMD64, PE32+, a system
and subsystem version that the oldest 64-bit Windows loads (5.2 at most),
and relocatable anywhere in the 64-bit address space (dynamic base with
high-entropy ASLR, and NX).

LIST has one imported function a line, "dll!function" (or "dll!#ordinal"),
the DLL's name in lower case; text after the name is a remark, "#" starts a
comment line. --list-imports prints the functions FILE imports in that form;
--unlisted-in reports the entries of LIST that none of the FILEs imports.
Prints one line per finding; the exit code is non-zero when any check fails.
"""
import argparse
import struct
import sys

MACHINE_I386 = 0x14C
MACHINE_AMD64 = 0x8664
PE32_MAGIC = 0x10B
PE32_PLUS_MAGIC = 0x20B
DLL_HIGH_ENTROPY_VA = 0x20
DLL_DYNAMIC_BASE = 0x40
DLL_NX_COMPAT = 0x100
SUBSYSTEM_GUI = 2
SUBSYSTEM_CUI = 3
FILE_DLL = 0x2000

# The DLLs every Windows installation carries. Anything else (a compiler's
# runtime above all) would have to ship with the binary.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
    "ole32.dll", "oleaut32.dll", "comdlg32.dll", "comctl32.dll", "winspool.drv",
    "shlwapi.dll", "version.dll", "msvcrt.dll", "ws2_32.dll", "wsock32.dll",
    "imm32.dll", "uxtheme.dll", "msimg32.dll", "urlmon.dll", "wininet.dll",
    "ntdll.dll", "psapi.dll", "rpcrt4.dll", "winmm.dll", "mpr.dll", "secur32.dll",
    "crypt32.dll", "setupapi.dll", "userenv.dll", "dbghelp.dll", "oleacc.dll",
    "shdocvw.dll", "mshtml.dll", "ieframe.dll", "olepro32.dll", "hhctrl.ocx",
}


class PeError(Exception):
    pass


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        self.pe_off = self.u32(0x3C)
        if data[self.pe_off:self.pe_off + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        coff = self.pe_off + 4
        (self.machine, nsections, _, self.symbol_table, self.symbols, opt_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, coff)
        self.opt = coff + 20
        self.magic = self.u16(self.opt)
        # PE32+ has a 64-bit image base and stack and heap sizes: the same
        # fields up to the DLL characteristics, the directories 16 bytes later.
        self.thunk_size = 8 if self.magic == PE32_PLUS_MAGIC else 4
        if self.magic not in (PE32_MAGIC, PE32_PLUS_MAGIC):
            self.subsystem = None
            self.os_version = self.subsystem_version = (0, 0)
            self.dll_characteristics = 0
            self.dirs = []
        else:
            self.os_version = (self.u16(self.opt + 40), self.u16(self.opt + 42))
            self.subsystem_version = (self.u16(self.opt + 48), self.u16(self.opt + 50))
            self.subsystem = self.u16(self.opt + 68)
            self.dll_characteristics = self.u16(self.opt + 70)
            count_at = self.opt + (108 if self.magic == PE32_PLUS_MAGIC else 92)
            ndirs = self.u32(count_at)
            self.dirs = [struct.unpack_from("<II", data, count_at + 4 + 8 * i) for i in range(min(ndirs, 16))]
        self.sections = []
        sec = self.opt + opt_size
        for i in range(nsections):
            name, vsize, va, rawsize, rawptr = struct.unpack_from("<8sIIII", data, sec + 40 * i)
            self.sections.append((self.section_name(name), va, max(vsize, rawsize), rawptr, rawsize))

    def section_name(self, raw):
        """A section's name; "/N" names one of more than eight letters at
        offset N of the string table that follows the COFF symbols."""
        name = raw.rstrip(b"\0").decode("latin-1")
        if name.startswith("/") and name[1:].isdigit() and self.symbol_table:
            start = self.symbol_table + 18 * self.symbols + int(name[1:])
            name = self.data[start:self.data.index(b"\0", start)].decode("latin-1")
        return name

    def section_data(self, wanted):
        """The file bytes of the first section of that name, or None."""
        for name, _, _, rawptr, rawsize in self.sections:
            if name == wanted:
                return self.data[rawptr:rawptr + rawsize]
        return None

    def u16(self, off):
        return struct.unpack_from("<H", self.data, off)[0]

    def u32(self, off):
        return struct.unpack_from("<I", self.data, off)[0]

    def rva(self, rva):
        for _, va, size, rawptr, rawsize in self.sections:
            if va <= rva < va + size:
                if rva - va >= rawsize:
                    raise PeError("RVA 0x%x lies outside the section's file data" % rva)
                return rawptr + (rva - va)
        raise PeError("RVA 0x%x is in no section" % rva)

    def cstr(self, rva):
        off = self.rva(rva)
        end = self.data.index(b"\0", off)
        return self.data[off:end].decode("latin-1")

    def exports(self):
        """[(name or None, ordinal)] of the export table."""
        if len(self.dirs) < 1 or self.dirs[0][0] == 0:
            return []
        d = self.rva(self.dirs[0][0])
        (_, _, _, _, _, base, nfuncs, nnames, funcs, names, ords) = struct.unpack_from("<IIHHIIIIIII", self.data, d)
        named = {}
        for i in range(nnames):
            name = self.cstr(self.u32(self.rva(names) + 4 * i))
            index = self.u16(self.rva(ords) + 2 * i)
            named[index] = name
        out = []
        for index in range(nfuncs):
            if self.u32(self.rva(funcs) + 4 * index) == 0:
                continue  # unused slot in the ordinal range
            out.append((named.get(index), base + index))
        return out

    def import_table(self):
        """[(dll, [function name or "#ordinal", ...])] of the import directory."""
        if len(self.dirs) < 2 or self.dirs[1][0] == 0:
            return []
        off = self.rva(self.dirs[1][0])
        out = []
        while True:
            ilt, _, _, name, iat = struct.unpack_from("<IIIII", self.data, off)
            if ilt == 0 and name == 0 and iat == 0:
                break
            functions = []
            thunk = self.rva(ilt or iat)
            ordinal_flag = 1 << (8 * self.thunk_size - 1)
            while True:
                entry = struct.unpack_from("<Q" if self.thunk_size == 8 else "<I", self.data, thunk)[0]
                if entry == 0:
                    break
                if entry & ordinal_flag:
                    functions.append("#%d" % (entry & 0xFFFF))
                else:
                    functions.append(self.cstr((entry & 0x7FFFFFFF) + 2))  # past the hint
                thunk += self.thunk_size
            out.append((self.cstr(name), functions))
            off += 20
        return out

    def imports(self):
        return [dll for dll, _ in self.import_table()]

    def imported_functions(self):
        """The imports as "dll!function", the DLL's name in lower case."""
        return sorted({"%s!%s" % (dll.lower(), f) for dll, functions in self.import_table()
                       for f in functions})


def read_allowlist(path):
    """The entries of an allowlist file: the first word of each line that is
    not blank or a comment."""
    entries = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                entries.add(line.split()[0])
    return entries


def load(path):
    with open(path, "rb") as f:
        return Pe(f.read())


def list_imports(files):
    try:
        found = sorted({f for path in files for f in load(path).imported_functions()})
    except (OSError, PeError, struct.error, ValueError) as e:
        print("FAIL %s" % e)
        return 1
    print("\n".join(found))
    return 0


def unlisted_in(allowlist, files):
    try:
        imported = {f for path in files for f in load(path).imported_functions()}
        entries = read_allowlist(allowlist)
    except (OSError, PeError, struct.error, ValueError) as e:
        print("FAIL %s" % e)
        return 1
    stale = sorted(entries - imported)
    ok = not stale
    print("%s every entry of %s is imported by one of the binaries (none imports: %s)" %
          ("ok  " if ok else "FAIL", allowlist, " ".join(stale) or "none"))
    return 0 if ok else 1


def parse_export(wanted):
    if "@" in wanted:
        name, ordinal = wanted.rsplit("@", 1)
        return name, int(ordinal)
    return wanted, None


def main(argv):
    if argv[:1] == ["--list-imports"]:
        return list_imports(argv[1:])
    if argv[:1] == ["--unlisted-in"] and len(argv) >= 3:
        return unlisted_in(argv[1], argv[2:])
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--subsystem", choices=["gui", "console", "dll"], required=True)
    ap.add_argument("--arch", choices=["x86", "x64"], default="x86")
    ap.add_argument("--exports", nargs="*", default=None)
    ap.add_argument("--names-only", action="store_true")
    ap.add_argument("--allow-import", nargs="*", default=[])
    ap.add_argument("--imports-allowed", metavar="LIST")
    ap.add_argument("--show", action="store_true")
    args = ap.parse_args(argv)

    failures = []

    def check(ok, what):
        print("%s %s" % ("ok  " if ok else "FAIL", what))
        if not ok:
            failures.append(what)

    try:
        with open(args.file, "rb") as f:
            pe = Pe(f.read())
        exports = pe.exports()
        imports = pe.imports()
        functions = pe.imported_functions()
        allowed_functions = read_allowlist(args.imports_allowed) if args.imports_allowed else None
    except (OSError, PeError, struct.error, ValueError) as e:
        print("FAIL %s: %s" % (args.file, e))
        return 1

    if args.show:
        print("machine 0x%x magic 0x%x subsystem %s characteristics 0x%x" %
              (pe.machine, pe.magic, pe.subsystem, pe.characteristics))
        print("exports: %s" % " ".join("%s@%d" % (n, o) for n, o in exports))
        print("imports: %s" % " ".join(imports))
        print("imported functions: %d" % len(functions))

    if args.arch == "x64":
        check(pe.machine == MACHINE_AMD64, "machine is AMD64 (0x%x)" % pe.machine)
        check(pe.magic == PE32_PLUS_MAGIC, "optional header is PE32+ (0x%x)" % pe.magic)
        # The x64 editions of XP and Server 2003 are 5.2; nothing older runs x64 code.
        check(pe.os_version <= (5, 2) and pe.subsystem_version <= (5, 2),
              "loads on the oldest 64-bit Windows, 5.2 (system version %d.%d, subsystem version %d.%d)" %
              (pe.os_version + pe.subsystem_version))
        wanted = DLL_HIGH_ENTROPY_VA | DLL_DYNAMIC_BASE | DLL_NX_COMPAT
        check(pe.dll_characteristics & wanted == wanted,
              "relocatable anywhere in 64 bits: high-entropy ASLR, dynamic base, NX (characteristics 0x%x)" %
              pe.dll_characteristics)
    else:
        check(pe.machine == MACHINE_I386, "machine is i386 (0x%x)" % pe.machine)
        check(pe.magic == PE32_MAGIC, "optional header is PE32 (0x%x)" % pe.magic)
        # Windows 95/98 and NT 4.0 refuse an image that asks for a later system.
        check(pe.os_version <= (4, 0) and pe.subsystem_version <= (4, 0),
              "loads on Windows 95/98 and NT 4.0 (system version %d.%d, subsystem version %d.%d)" %
              (pe.os_version + pe.subsystem_version))
    is_dll = bool(pe.characteristics & FILE_DLL)
    if args.subsystem == "gui":
        check(not is_dll and pe.subsystem == SUBSYSTEM_GUI, "a GUI program (subsystem %s, dll flag %s)" % (pe.subsystem, is_dll))
    elif args.subsystem == "console":
        check(not is_dll and pe.subsystem == SUBSYSTEM_CUI,
              "a console program (subsystem %s, dll flag %s)" % (pe.subsystem, is_dll))
    else:
        check(is_dll and pe.subsystem in (SUBSYSTEM_GUI, SUBSYSTEM_CUI), "a DLL (subsystem %s, dll flag %s)" % (pe.subsystem, is_dll))

    if args.exports is not None:
        want = [parse_export(s) for s in args.exports]
        if args.names_only:
            got_names = sorted(n or "#%d" % o for n, o in exports)
            check(got_names == sorted(n for n, _ in want),
                  "export names exactly %s (got %s)" % (sorted(n for n, _ in want), got_names))
        else:
            got = sorted((n or "", o) for n, o in exports)
            check(got == sorted(want), "exports exactly %s (got %s)" % (
                " ".join("%s@%s" % w for w in sorted(want)), " ".join("%s@%d" % g for g in got)))

    allowed = SYSTEM_DLLS | {d.lower() for d in args.allow_import}
    foreign = [d for d in imports if d.lower() not in allowed]
    check(not foreign, "imports only system DLLs and msvcrt (foreign: %s)" % (" ".join(foreign) or "none"))
    if allowed_functions is not None:
        new = [f for f in functions if f not in allowed_functions]
        check(not new, "imports only the functions of %s (not listed: %s)" %
              (args.imports_allowed, " ".join(new) or "none"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
