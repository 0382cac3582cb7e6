#!/usr/bin/env python3
"""Korvel's layers include downwards only.

The order of the layers is the one print_library/CMakeLists.txt's opening
comment gives ("each including only the layers after it: exports/ (...),
..."). Every include of print_library/<layer>/ in a file of another layer
must name a layer after the file's own; every folder of print_library must be
one of the layers. Prints each include that points up and exits 1.

  check_layers.py --root <source tree>
  check_layers.py --self-test     (the check finds an include planted upwards)
"""
import argparse
import os
import re
import shutil
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"print_library/([A-Za-z0-9_]+)/', re.M)
LAYER = re.compile(r"(?<![/\w])([a-z0-9_]+)/ \(")


def layer_order(root):
    text = open(os.path.join(root, "print_library", "CMakeLists.txt"), encoding="utf-8").read()
    comment = []
    for line in text.splitlines():
        if not line.startswith("#"):
            break
        comment.append(line.lstrip("#").strip())
    joined = " ".join(comment)
    start = joined.find("each including only the layers after it:")
    if start < 0:
        return None
    return LAYER.findall(joined[start:])


def upward_includes(root):
    order = layer_order(root)
    if not order:
        return ["print_library/CMakeLists.txt: its comment gives no order of the layers"]
    rank = {name: i for i, name in enumerate(order)}
    problems = []
    library = os.path.join(root, "print_library")
    for layer in sorted(os.listdir(library)):
        folder = os.path.join(library, layer)
        if not os.path.isdir(folder):
            continue
        if layer not in rank:
            problems.append("print_library/%s/ is not one of the layers %s" % (layer, order))
            continue
        for base, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(base, name)
                text = open(path, encoding="utf-8", errors="replace").read()
                for target in INCLUDE.findall(text):
                    if target == layer:
                        continue
                    if target not in rank or rank[target] < rank[layer]:
                        problems.append("%s includes print_library/%s/, which is not below %s/" %
                                        (os.path.relpath(path, root), target, layer))
    return problems


def self_test(root):
    """A copy of the layers' comment and one file of each case: the check is
    quiet on the downward include and names each upward one."""
    with tempfile.TemporaryDirectory() as tree:
        os.makedirs(os.path.join(tree, "print_library"))
        shutil.copy(os.path.join(root, "print_library", "CMakeLists.txt"),
                    os.path.join(tree, "print_library", "CMakeLists.txt"))
        order = layer_order(tree)
        if not order or len(order) < 3:
            print("self-test: no order of layers read from the comment: %s" % order)
            return 1

        def plant(layer, included):
            folder = os.path.join(tree, "print_library", layer, "sub")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "planted.cpp"), "w") as f:
                f.write('#include "print_library/%s/x.h"\n' % included)

        lowest, middle, top = order[-1], order[-2], order[0]
        plant(top, lowest)
        plant(middle, middle)
        if upward_includes(tree):
            print("self-test: downward includes reported: %s" % upward_includes(tree))
            return 1
        plant(lowest, middle)
        os.makedirs(os.path.join(tree, "print_library", "elsewhere"))
        found = upward_includes(tree)
        wanted = ["print_library/%s/sub/planted.cpp includes print_library/%s/" % (lowest, middle),
                  "print_library/elsewhere/ is not one of the layers"]
        missing = [w for w in wanted if not any(w in p for p in found)]
        if missing or len(found) != 2:
            print("self-test: wanted %s, got %s" % (wanted, found))
            return 1
    print("self-test: an upward include and a folder outside the layers are found")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", "..", ".."))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    if args.self_test:
        return self_test(root)
    problems = upward_includes(root)
    for p in problems:
        print(p)
    if not problems:
        print("layers %s: every include points down" % " > ".join(layer_order(root)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
