#!/usr/bin/env python3
"""Runs the Python example's module body with ctypes' loaders replaced by
recorders, and checks how it loads the two DLLs: each by its full path, from
the folder the module names (since Python 3.8 a bare name is not looked for
along the PATH), Korvel.dll as WinDLL (stdcall) and Drubel.dll as CDLL; as a
32-bit interpreter from the module's folder, as a 64-bit one from its x64 folder.

usage: python_example_loads.py <korvel.py>   (exit 0: as expected, 1: not)
"""
import ctypes
import importlib.util
import ntpath
import os
import posixpath
import sys


class _Export:
    """Takes the argtypes and restype the module sets."""


class _Library:
    def __init__(self, loader, path, loads):
        loads.append((loader, path))

    def __getattr__(self, name):
        export = _Export()
        setattr(self, name, export)
        return export


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    module_path = os.path.abspath(argv[1])
    errors = []
    # As a 32-bit interpreter (pointers of 4 bytes) and as a 64-bit one.
    real_sizeof = ctypes.sizeof
    for pointer, wanted in ((4, os.path.dirname(module_path)),
                            (8, os.path.join(os.path.dirname(module_path), "x64"))):
        ctypes.sizeof = lambda t, p=pointer: p if t is ctypes.c_void_p else real_sizeof(t)
        errors += [f"({pointer * 8}-bit) {e}" for e in check_loads(module_path, wanted)]
    ctypes.sizeof = real_sizeof
    for e in errors:
        print(f"{argv[1]}: {e}")
    return 1 if errors else 0


def check_loads(module_path, wanted_folder):
    loads = []
    ctypes.WinDLL = lambda path, *a, **k: _Library("WinDLL", path, loads)
    ctypes.CDLL = lambda path, *a, **k: _Library("CDLL", path, loads)
    found = importlib.util.spec_from_file_location("korvel_example", module_path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)

    errors = []
    folder = getattr(module, "DLL_FOLDER", None)
    if folder != wanted_folder:
        errors.append(f"DLL_FOLDER is {folder!r}, not {wanted_folder!r}")
    expected = {"Korvel.dll": "WinDLL", "Drubel.dll": "CDLL"}
    for loader, path in loads:
        if not isinstance(path, str):
            errors.append(f"{loader} is given {path!r}, not a path")
            continue
        absolute = posixpath.isabs(path) or ntpath.isabs(path)
        name = ntpath.basename(path)
        if not absolute:
            errors.append(f"{loader}({path!r}) is no full path")
        elif os.path.dirname(path) != folder:
            errors.append(f"{loader}({path!r}) is not in DLL_FOLDER")
        if expected.pop(name, None) != loader:
            errors.append(f"{loader}({path!r}): {name} is not loaded with the loader its exports need")
    for name, loader in expected.items():
        errors.append(f"{name} is not loaded (with {loader})")
    return errors


if __name__ == "__main__":
    sys.exit(main(sys.argv))
