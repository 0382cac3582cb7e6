#!/usr/bin/env python3
"""The release package's binaries and its debug archive, as a debugger sees them.

  check_debug_split.py PACKAGE.zip DEBUG.zip

Each binary in the package's bin/ (and bin/x64/) carries no debug section and no symbol
table, and has a .gnu_debuglink section naming "<binary>.debug" with the
CRC-32 of that file; the debug archive holds exactly one such file for each
binary, at the same place (bin/<binary>.debug, bin/x64/<binary>.debug), and it carries the debug
information (.debug_info). Prints one line per finding; non-zero exit code
on any failure.
"""
import os
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pe_check  # noqa: E402


def debuglink(pe):
    """(file name, CRC-32) of the .gnu_debuglink section, or None."""
    data = pe.section_data(".gnu_debuglink")
    if data is None or b"\0" not in data:
        return None
    name = data[:data.index(b"\0")].decode("latin-1")
    crc_at = (len(name) + 1 + 3) // 4 * 4  # the name, its zero, padded to four bytes
    if len(data) < crc_at + 4:
        return None
    return name, struct.unpack_from("<I", data, crc_at)[0]


def main(package_zip, debug_zip):
    failures = []

    def check(ok, what):
        print("%s %s" % ("ok  " if ok else "FAIL", what))
        if not ok:
            failures.append(what)

    with zipfile.ZipFile(package_zip) as z:
        binaries = {n: z.read(n) for n in z.namelist()
                    if (n.split("/")[-2:-1] == ["bin"] or n.split("/")[-3:-1] == ["bin", "x64"])
                    and n.lower().endswith((".dll", ".exe"))}
    with zipfile.ZipFile(debug_zip) as z:
        debug_files = {n: z.read(n) for n in z.namelist() if not n.endswith("/")}
    check(len(binaries) >= 3, "the package holds binaries (%s)" % " ".join(sorted(binaries)))

    for path, data in sorted(binaries.items()):
        try:
            pe = pe_check.Pe(data)
        except (pe_check.PeError, struct.error, ValueError) as e:
            check(False, "%s is a PE file (%s)" % (path, e))
            continue
        debug_sections = [s[0] for s in pe.sections if s[0].startswith(".debug")]
        check(not debug_sections and pe.symbols == 0,
              "%s carries no debug sections (%s) and no symbols (%d)" %
              (path, " ".join(debug_sections) or "none", pe.symbols))
        link = debuglink(pe)
        expected_name = os.path.basename(path) + ".debug"
        check(link is not None and link[0] == expected_name,
              "%s names %s in its .gnu_debuglink (%s)" % (path, expected_name, link and link[0]))
        debug_path = path + ".debug"
        debug = debug_files.get(debug_path)
        check(debug is not None, "the debug archive holds %s" % debug_path)
        if link is None or debug is None:
            continue
        crc = zlib.crc32(debug) & 0xFFFFFFFF
        check(link[1] == crc, "%s matches the checksum its binary names (0x%08x, named 0x%08x)" %
              (debug_path, crc, link[1]))
        try:
            names = [s[0] for s in pe_check.Pe(debug).sections]
        except (pe_check.PeError, struct.error, ValueError) as e:
            names = []
        check(".debug_info" in names and ".debug_line" in names,
              "%s carries the debug information (%s)" % (debug_path, " ".join(n for n in names if n.startswith(".debug"))))

    extra = sorted(set(debug_files) - {p + ".debug" for p in binaries})
    check(not extra, "the debug archive holds nothing else (%s)" % (" ".join(extra) or "none"))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
