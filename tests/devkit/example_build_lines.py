#!/usr/bin/env python3
"""Lists the build lines that the package's C and C# examples carry in their
opening comment, so that a test runs them exactly as written:

     * Build (mingw-w64, in this folder):
     *   i686-w64-mingw32-gcc bind_by_name.c -o bind_by_name.exe

A "Build (...):" line is followed by the command lines, each indented further
than it. Prints one "<example folder, relative><TAB><command>" line per
command.

usage: example_build_lines.py <package folder>
       (exit 1 when an example has no build line)
"""
import os
import re
import sys

COMPILED = (".c", ".cs")
_LEADER = re.compile(r"^\s*(?:/\*+|\*+(?!/)|//)?")
_HEADING = re.compile(r"^\s*Build \([^)]*\):\s*$")


def comment_text(line):
    """A comment line without its leader ("/*", " *", "//")."""
    return _LEADER.sub("", line, count=1).rstrip()


def build_lines(text):
    commands = []
    lines = [comment_text(line) for line in text.splitlines()]
    for i, line in enumerate(lines):
        if not _HEADING.match(line):
            continue
        indent = len(line) - len(line.lstrip())
        for following in lines[i + 1:]:
            if not following.strip() or len(following) - len(following.lstrip()) <= indent:
                break
            commands.append(following.strip())
    return commands


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    missing = []
    for folder, _, files in sorted(os.walk(os.path.join(root, "examples"))):
        for name in sorted(files):
            if not name.endswith(COMPILED):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                commands = build_lines(f.read())
            rel = os.path.relpath(folder, root)
            if not commands:
                missing.append(os.path.join(rel, name))
            for command in commands:
                print(f"{rel}\t{command}")
    for name in missing:
        print(f"example_build_lines.py: {name} has no build line", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
