#!/usr/bin/env python3
"""The release binaries' sizes and what fills them, from a product build.

  bench/size/binary_size.py [BUILD_WIN] [--top N]

For each release binary (a binary with its .debug and .map beside it):
its size as shipped (stripped), the size of its debug information, and the
N largest contributors to its code and data by the linker map: the suite's
own objects and the runtime's archive members, so that what a change pulls
in shows by name. Reports figures; sets no limit.
"""
import collections
import os
import re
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


def main(argv):
    top = 8
    if "--top" in argv:
        i = argv.index("--top")
        top = int(argv[i + 1])
        del argv[i:i + 2]
    build = argv[0] if argv else os.path.join(os.path.dirname(__file__), "..", "..", "build", "win")
    found = []
    for folder, _, files in os.walk(build):
        for name in files:
            path = os.path.join(folder, name)
            if name.lower().endswith((".dll", ".exe")) and os.path.exists(path + ".debug") \
                    and os.path.exists(path + ".map"):
                found.append(path)
    if not found:
        print("no release binaries under %s (build the product first)" % build)
        return 1
    for path in sorted(found, key=os.path.basename):
        name = os.path.basename(path)
        print("%s: %d bytes (%.1f KB) shipped, %d bytes of debug information" %
              (name, os.path.getsize(path), os.path.getsize(path) / 1024.0, os.path.getsize(path + ".debug")))
        sizes = contributors(path + ".map")
        print("  code and data %d bytes; the largest:" % sum(sizes.values()))
        for what, size in sizes.most_common(top):
            print("  %8d  %s" % (size, what))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
