#!/usr/bin/env python3
"""The release binaries' sizes and what fills them, from the product builds.

  bench/size/binary_size.py [BUILD_WIN [BUILD_WIN64 ...]] [--top N] [--limit NAME=KB ...]

For each release binary (a binary with its .debug and .map beside it) of
each build folder (default: build/win and, when built, build/win64): its
architecture (x86 or x64, from its PE header), its size as shipped
(stripped), the size of its debug information, and the N largest
contributors to its code and data by the linker map: the suite's own objects
and the runtime's archive members, so that what a change pulls in shows by
name. --limit x64/Korvel.dll=400 fails (exit 1) when that binary is larger
than 400 KB as shipped, and when it is missing; without it the report sets no limit.
"""
import collections
import os
import re
import struct
import sys

SECTIONS = re.compile(r"\.(text|rdata|data|eh_frame|pdata|xdata|gcc_except_table)\b")


def contributors(map_path):
    """{input file or archive member: bytes of code and data kept}."""
    sizes = collections.Counter()
    pending = None
    started = False
    with open(map_path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("Linker script and memory map"):
                started = True
                continue
            if not started:
                continue
            if line.startswith("/DISCARD/"):
                break
            m = re.match(r"^ (\.\S+)\s*$", line)
            if m:  # a long input section name; its address and size follow
                pending = m.group(1)
                continue
            m = re.match(r"^ (\.\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            section = (m.group(1) or pending) if m else None
            pending = None
            if section and SECTIONS.match(section):
                sizes[os.path.basename(m.group(3).strip())] += int(m.group(2), 16)
    return sizes


def architecture(path):
    """x86 or x64, from the PE header's machine."""
    with open(path, "rb") as f:
        data = f.read(4096)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    machine = struct.unpack_from("<H", data, pe + 4)[0]
    return {0x14C: "x86", 0x8664: "x64"}.get(machine, "machine 0x%x" % machine)


def main(argv):
    top = 8
    if "--top" in argv:
        i = argv.index("--top")
        top = int(argv[i + 1])
        del argv[i:i + 2]
    limits = {}
    while "--limit" in argv:
        i = argv.index("--limit")
        name, kb = argv[i + 1].split("=", 1)
        limits[name] = float(kb)
        del argv[i:i + 2]
    builds = argv
    if not builds:
        root = os.path.join(os.path.dirname(__file__), "..", "..", "build")
        builds = [os.path.join(root, "win")] + [os.path.join(root, "win64")] * os.path.isdir(
            os.path.join(root, "win64"))
    found = []
    for build in builds:
        for folder, _, files in os.walk(build):
            for name in files:
                path = os.path.join(folder, name)
                if name.lower().endswith((".dll", ".exe")) and os.path.exists(path + ".debug") \
                        and os.path.exists(path + ".map"):
                    arch = architecture(path)
                    # The x64 build ships its two libraries; its KorvelPrint.exe
                    # is a 64-bit host for the tests and the main job.
                    if arch == "x64" and not name.lower().endswith(".dll"):
                        continue
                    found.append((arch, name, path))
    if not found:
        print("no release binaries under %s (build the product first)" % " ".join(builds))
        return 1
    shipped = {}
    for arch, name, path in sorted(found):
        size = os.path.getsize(path)
        shipped["%s/%s" % (arch, name)] = size
        print("%s %s: %d bytes (%.1f KB) shipped, %d bytes of debug information" %
              (arch, name, size, size / 1024.0, os.path.getsize(path + ".debug")))
        sizes = contributors(path + ".map")
        print("  code and data %d bytes; the largest:" % sum(sizes.values()))
        for what, part in sizes.most_common(top):
            print("  %8d  %s" % (part, what))
    failed = 0
    for name, kb in sorted(limits.items()):
        size = shipped.get(name)
        ok = size is not None and size <= kb * 1024
        print("%s %s at most %g KB (%s)" % ("ok  " if ok else "FAIL", name, kb,
                                            "missing" if size is None else "%.1f KB" % (size / 1024.0)))
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
