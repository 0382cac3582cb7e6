#!/usr/bin/env python3
"""Writes the decorated .def file an import library is made from.

usage: import_def.py <exports.def> <public header> <output.def>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from exports import decorated_def, read_def, read_header  # noqa: E402


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        text = decorated_def(read_def(argv[1]), read_header(argv[2]))
    except ValueError as error:
        print(f"import_def.py: {error}", file=sys.stderr)
        return 1
    old = None
    if os.path.exists(argv[3]):
        with open(argv[3], encoding="ascii") as f:
            old = f.read()
    if old != text:
        with open(argv[3], "w", encoding="ascii") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
