#!/usr/bin/env python3
"""Checks the suite's public bindings against its export lists.

Every export of a .def file must be declared in the library's header with the
library's calling convention, and every binding (the C example that binds by
name, the VB6/VBA module, the C# declarations, the Python ctypes module) must
declare the header's exports with the same names, the same calling
convention, the same number and kinds of parameters and a matching result.

usage: check_bindings.py [--root DIR [--package]]
       (exit 0: consistent, 1: mismatches listed)
"""
import argparse
import ast
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts", "devkit"))
from exports import parse_prototypes, read_def, read_header  # noqa: E402

# Libraries: export list, header, the calling convention all its exports use.
LIBRARIES = [
    ("Korvel.dll", "print_library/Korvel.def", "include/korvel.h", "stdcall"),
    ("Drubel.dll", "file_opener/Drubel.def", "include/drubel.h", "cdecl"),
]
# The unpacked release package has the same headers, examples and guide; its
# export lists are the decorated ones in lib/ (stdcall names end in @N).
PACKAGE_DEFS = {"Korvel.dll": "lib/Korvel.def", "Drubel.dll": "lib/Drubel.def"}

# Parameter and result kinds, so that bindings in other languages compare.
C_KINDS = {"LPCSTR": "text", "LPSTR": "buffer", "int": "int", "REFCLSID": "guid",
           "REFIID": "guid", "LPVOID *": "outptr", "HRESULT": "hresult",
           "HINSTANCE": "handle"}
# A text and a buffer are both an ANSI string pointer in VB6 and Python.
COMPATIBLE = {("text", "string"), ("buffer", "string"), ("int", "int"), ("guid", "guid"),
              ("outptr", "outptr"), ("text", "text"), ("buffer", "buffer"),
              ("hresult", "int"), ("hresult", "hresult"), ("handle", "handle"),
              ("handle", "int")}


class Binding:
    """One declaration of an export in some language."""

    def __init__(self, name, convention, params, result, where, dll=None):
        self.name = name
        self.convention = convention
        self.params = params  # [(kind, name or None)]
        self.result = result
        self.where = where
        self.dll = dll


def c_kind(c_type):
    t = " ".join(c_type.split())
    if t not in C_KINDS:
        raise ValueError(f"type {t!r} has no kind")
    return C_KINDS[t]


def expected_from_header(prototypes):
    return {p.name: Binding(p.name, p.convention, [(c_kind(t), n) for t, n in p.params],
                            c_kind(p.result), "header") for p in prototypes.values()}


def compare(expected, binding, errors, check_names=True):
    where = f"{binding.where}: {binding.name}"
    if binding.convention != expected.convention:
        errors.append(f"{where}: calling convention {binding.convention}, "
                      f"the header says {expected.convention}")
    if binding.params is None:
        errors.append(f"{where}: its parameters are not declared")
        return
    if len(binding.params) != len(expected.params):
        errors.append(f"{where}: {len(binding.params)} parameters, "
                      f"the header has {len(expected.params)}")
        return
    for i, ((kind, name), (want_kind, want_name)) in enumerate(zip(binding.params, expected.params)):
        if (want_kind, kind) not in COMPATIBLE:
            errors.append(f"{where}: parameter {i + 1} is a {kind}, the header has a {want_kind}")
        if check_names and name is not None and name != want_name:
            errors.append(f"{where}: parameter {i + 1} is named {name}, the header says {want_name}")
    if binding.result is not None and (expected.result, binding.result) not in COMPATIBLE:
        errors.append(f"{where}: result is a {binding.result}, the header gives a {expected.result}")


def check_complete(expected, bindings, where, errors):
    """The binding declares every export of the header exactly once."""
    names = [b.name for b in bindings]
    for name in sorted(expected):
        if name not in names:
            errors.append(f"{where}: {name} is not declared")
    for name in sorted(set(names)):
        if names.count(name) > 1:
            errors.append(f"{where}: {name} is declared {names.count(name)} times")
        if name not in expected:
            errors.append(f"{where}: {name} is no export of the libraries")


# --- C: function pointer types bound with GetProcAddress -------------------------------

_C_TYPEDEF = re.compile(r"typedef\s+(?P<result>\w+)\s*\(\s*(?P<conv>WINAPI|__stdcall|__cdecl)\s*\*\s*"
                        r"(?P<type>\w+)\s*\)\s*\((?P<params>[^)]*)\)\s*;")
_C_BIND = re.compile(r"\(\s*(?P<type>\w+)\s*\)\s*\w+\s*\(\s*(?P<module>\w+)\s*,\s*\"(?P<name>\w+)\"\s*\)")


def parse_c_runtime(text, where):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    typedefs = {}
    for m in _C_TYPEDEF.finditer(text):
        params = m.group("params").strip()
        plist = []
        if params not in ("", "void"):
            for p in params.split(","):
                p = " ".join(p.split())
                pm = re.match(r"^(.*?[\s\*])(\w+)$", p)
                plist.append((c_kind(pm.group(1)), pm.group(2)))
        conv = "cdecl" if m.group("conv") == "__cdecl" else "stdcall"
        typedefs[m.group("type")] = (conv, plist, c_kind(m.group("result")))
    modules = dict(re.findall(r"(\w+)\s*=\s*LoadLibraryA\s*\(\s*\"([^\"]+)\"\s*\)", text))
    bindings = []
    for m in _C_BIND.finditer(text):
        if m.group("type") not in typedefs:
            raise ValueError(f"{where}: {m.group('name')} is bound as unknown type {m.group('type')}")
        conv, plist, result = typedefs[m.group("type")]
        bindings.append(Binding(m.group("name"), conv, plist, result, where,
                                dll=modules.get(m.group("module"), m.group("module"))))
    return bindings


# --- VB6 / VBA ----------------------------------------------------------------------

_VB_DECLARE = re.compile(r"^\s*(?:Public\s+|Private\s+)?Declare\s+(?:PtrSafe\s+)?Function\s+(?P<name>\w+)\s+"
                         r"Lib\s+\"(?P<lib>[^\"]+)\"\s*(?:Alias\s+\"(?P<alias>[^\"]+)\"\s*)?"
                         r"\((?P<params>[^)]*)\)\s*As\s+(?P<result>\w+)", re.M | re.I)
_VB_FUNCTION = re.compile(r"^\s*Public\s+Function\s+(?P<name>\w+)\s*\((?P<params>[^)]*)\)\s*As\s+(?P<result>\w+)"
                          r"(?P<body>.*?)^\s*End\s+Function", re.M | re.S | re.I)


def _vb_kind(passing, vb_type):
    passing = (passing or "ByRef").lower()
    vb_type = vb_type.lower()
    if passing == "byval" and vb_type == "string":
        return "string"
    if passing == "byval" and vb_type == "long":
        return "int"
    if passing == "byref" and vb_type == "guid":
        return "guid"
    if passing == "byref" and vb_type in ("long", "longptr"):
        return "outptr"
    return f"{passing} {vb_type}"


def _vb_params(text):
    params = []
    for p in [p.strip() for p in text.split(",") if p.strip()]:
        m = re.match(r"^(?:(ByVal|ByRef)\s+)?(\w+)\s+As\s+(\w+)$", p, re.I)
        if not m:
            raise ValueError(f"VB parameter {p!r} not understood")
        params.append((_vb_kind(m.group(1), m.group(3)), m.group(2)))
    return params


def _vb_result(vb_type):
    # LongPtr: a pointer-sized result (VBA 7), as a handle is.
    return {"long": "int", "longptr": "handle"}.get(vb_type.lower(), vb_type.lower())


def vb_conditional(text, constants):
    """The text VBA compiles where the given #If constants hold (e.g.
    {"VBA7": True, "Win64": False}): each #If NAME Then ... [#Else ...]
    #End If reduced to its branch, nested ones too."""
    out, stack = [], []  # stack: [taking this branch, the enclosing one takes]
    for line in text.split("\n"):
        m = re.match(r"^\s*#If\s+(Not\s+)?(\w+)\s+Then\s*$", line, re.I)
        if m:
            value = constants[m.group(2)] != bool(m.group(1))
            outer = all(taking for taking, _ in stack)
            stack.append([value, outer])
            continue
        if re.match(r"^\s*#Else\s*$", line, re.I):
            stack[-1][0] = not stack[-1][0]
            continue
        if re.match(r"^\s*#End\s+If\s*$", line, re.I):
            stack.pop()
            continue
        if all(taking for taking, _ in stack):
            out.append(line)
    return "\n".join(out)


def parse_vb(text, where, dlls):
    """Declares of the given DLLs (stdcall), and Public Functions that call a
    cdecl export through DispCallFunc with CC_CDECL."""
    text = "\n".join(re.sub(r"'.*$", "", line) for line in text.replace(" _\n", " ").split("\n"))
    bindings = []
    for m in _VB_DECLARE.finditer(text):
        if m.group("lib").lower() not in [d.lower() for d in dlls]:
            continue
        name = m.group("alias") or m.group("name")
        bindings.append(Binding(name, "stdcall", _vb_params(m.group("params")),
                                _vb_result(m.group("result")), where, dll=m.group("lib")))
    for m in _VB_FUNCTION.finditer(text):
        body = m.group("body")
        proc = re.search(r"GetProcAddress\s*\([^,]+,\s*\"(\w+)\"\s*\)", body)
        call = re.search(r"DispCallFunc\s*\(\s*[^,]+,\s*[^,]+,\s*(\w+)\s*,\s*[^,]+,\s*(\d+)\s*,", body)
        if not proc or not call:
            continue
        params = _vb_params(m.group("params"))
        if int(call.group(2)) != len(params):
            bindings.append(Binding(proc.group(1), "dispcall", params, None,
                                    f"{where} (DispCallFunc passes {call.group(2)} arguments)"))
            continue
        conv = {"CC_CDECL": "cdecl", "CC_STDCALL": "stdcall"}.get(call.group(1), call.group(1))
        lib = re.search(r"LoadLibraryA?\s*\(\s*\"([^\"]+)\"\s*\)", body)
        bindings.append(Binding(proc.group(1), conv, params, _vb_result(m.group("result")), where,
                                dll=lib.group(1) if lib else None))
    return bindings


# --- C# ------------------------------------------------------------------------------

_CS_IMPORT = re.compile(r"\[DllImport\((?P<attr>[^\]]*)\)\]\s*(?:public|internal|private)?\s*static\s+extern\s+"
                        r"(?P<result>[\w.]+)\s+(?P<name>\w+)\s*\((?P<params>[^)]*)\)\s*;")
_CS_KINDS = {"string": "text", "StringBuilder": "buffer", "int": "int", "ref Guid": "guid",
             "out IntPtr": "outptr", "IntPtr": "handle"}


def parse_cs(text, where):
    text = re.sub(r"//[^\n]*", " ", text)
    consts = dict(re.findall(r"const\s+string\s+(\w+)\s*=\s*\"([^\"]+)\"", text))
    bindings = []
    for m in _CS_IMPORT.finditer(text):
        attr = m.group("attr")
        first = attr.split(",")[0].strip()
        dll = first.strip('"') if first.startswith('"') else consts.get(first, first)
        conv_m = re.search(r"CallingConvention\s*=\s*CallingConvention\.(\w+)", attr)
        conv = {"StdCall": "stdcall", "Winapi": "stdcall", "Cdecl": "cdecl"}.get(
            conv_m.group(1) if conv_m else "Winapi", "other")
        if not re.search(r"CharSet\s*=\s*CharSet\.Ansi", attr) and "string" in m.group("params"):
            conv = conv + " (texts not marshalled as ANSI)"
        entry = re.search(r"EntryPoint\s*=\s*\"(\w+)\"", attr)
        params = []
        for p in [p.strip() for p in m.group("params").split(",") if p.strip()]:
            pm = re.match(r"^((?:ref |out )?[\w.]+)\s+(\w+)$", p)
            if not pm:
                raise ValueError(f"{where}: C# parameter {p!r} not understood")
            params.append((_CS_KINDS.get(pm.group(1), pm.group(1)), pm.group(2)))
        result = {"int": "int", "IntPtr": "handle", "uint": "hresult"}.get(m.group("result"),
                                                                          m.group("result"))
        bindings.append(Binding(entry.group(1) if entry else m.group("name"), conv, params, result,
                                where, dll=dll))
    return bindings


# --- Python ctypes -------------------------------------------------------------------

_PY_KINDS = {"c_char_p": "string", "c_int": "int", "c_void_p": "guid",
             "POINTER(c_void_p)": "outptr", "c_long": "hresult", "ctypes.c_long": "hresult"}


def _python_dll_name(node):
    """The DLL's file name in a loader's argument: a plain name, or a path
    joined from parts (os.path.join(folder, "Korvel.dll")) whose last part
    is the name."""
    if isinstance(node, ast.Constant) and isinstance(node.value, str):
        return node.value.replace("\\", "/").rsplit("/", 1)[-1]
    if isinstance(node, ast.Call) and node.args and ast.unparse(node.func) == "os.path.join":
        return _python_dll_name(node.args[-1])
    return None


def parse_python(text, where):
    tree = ast.parse(text)
    loaders = {}   # variable -> (convention, dll)
    functions = {}  # variable -> (loader variable, export name)
    argtypes, restypes = {}, {}
    for node in ast.walk(tree):
        if not isinstance(node, ast.Assign) or len(node.targets) != 1:
            continue
        target, value = node.targets[0], node.value
        if isinstance(target, ast.Name) and isinstance(value, ast.Call) and \
                isinstance(value.func, ast.Name) and value.func.id in ("WinDLL", "CDLL", "OleDLL"):
            dll = _python_dll_name(value.args[0]) if value.args else None
            loaders[target.id] = ("cdecl" if value.func.id == "CDLL" else "stdcall", dll)
        elif isinstance(target, ast.Name) and isinstance(value, ast.Attribute) and \
                isinstance(value.value, ast.Name):
            functions[target.id] = (value.value.id, value.attr)
        elif isinstance(target, ast.Attribute) and isinstance(target.value, ast.Name):
            if target.attr == "argtypes" and isinstance(value, ast.List):
                argtypes[target.value.id] = [_PY_KINDS.get(ast.unparse(e), ast.unparse(e))
                                             for e in value.elts]
            elif target.attr == "restype":
                restypes[target.value.id] = _PY_KINDS.get(ast.unparse(value), ast.unparse(value))
    bindings = []
    for var, (loader, export) in functions.items():
        if loader not in loaders:
            continue
        conv, dll = loaders[loader]
        if var not in argtypes:
            bindings.append(Binding(export, conv, None, None, where, dll))
            continue
        result = restypes.get(var)
        result = {"string": "handle", "guid": "handle"}.get(result, result)
        bindings.append(Binding(export, conv, [(k, None) for k in argtypes[var]], result, where, dll))
    return bindings


# --- the whole tree ------------------------------------------------------------------

def check_tree(root, listing=None, package=False):
    errors = []
    expected = {}
    dll_of = {}
    for dll, def_path, header_path, convention in LIBRARIES:
        if package:
            def_path = PACKAGE_DEFS[dll]
        prototypes = read_header(os.path.join(root, header_path))
        lib_expected = expected_from_header(prototypes)
        for name, b in lib_expected.items():
            if b.convention != convention:
                errors.append(f"{header_path}: {name} is {b.convention}, {dll} exports are {convention}")
            dll_of[name] = dll
        expected.update(lib_expected)
        full_def = os.path.join(root, def_path)
        if os.path.exists(full_def):
            for e in read_def(full_def).exports:
                name = re.sub(r"@\d+$", "", e.name) if package else e.name
                if name not in prototypes:
                    errors.append(f"{def_path}: export {e.name} is not declared in {header_path}")
        elif package:
            errors.append(f"{def_path} is missing")

    def read(rel):
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            return f.read()

    # The user guide's C prototypes are the header's, word for word.
    guide = "docs/user_guide.md"
    blocks = re.findall(r"```c\n(.*?)```", read(guide), re.S)
    guide_prototypes = parse_prototypes("\n".join(blocks))
    header_prototypes = {}
    for _, _, header_path, _ in LIBRARIES:
        header_prototypes.update(read_header(os.path.join(root, header_path)))
    for name in sorted(set(header_prototypes) | set(guide_prototypes)):
        h, g = header_prototypes.get(name), guide_prototypes.get(name)
        if g is None:
            errors.append(f"{guide}: {name} has no prototype")
        elif h is None:
            errors.append(f"{guide}: {name} is no export of the libraries")
        elif (h.result, h.convention, h.params) != (g.result, g.convention, g.params):
            errors.append(f"{guide}: the prototype of {name} differs from the header's")

    def check_dll(bindings):
        for b in bindings:
            if b.name in dll_of and (b.dll or "").lower() != dll_of[b.name].lower():
                errors.append(f"{b.where}: {b.name} is bound from {b.dll}, it lives in {dll_of[b.name]}")

    # The C example binds a chosen few exports; each must match.
    c_file = "examples/c/bind_by_name.c"
    c_bindings = parse_c_runtime(read(c_file), c_file)
    if listing is not None:
        listing.extend(c_bindings)
    if not c_bindings:
        errors.append(f"{c_file}: binds no export")
    check_dll(c_bindings)
    for b in c_bindings:
        if b.name not in expected:
            errors.append(f"{c_file}: {b.name} is no export of the libraries")
        else:
            compare(expected[b.name], b, errors)

    # The language bindings declare every export. The VBA 7 module as 32-bit
    # Office compiles it, and as 64-bit Office does, where a Declare calls
    # VediFile too: x64 has one calling convention, so the header's stands.
    vb_dlls = [d for d, *_ in LIBRARIES]

    def parse_vba7(win64):
        def parse(text, where):
            bindings = parse_vb(vb_conditional(text, {"VBA7": True, "Win64": win64}),
                                f"{where} (Win64)" if win64 else where, vb_dlls)
            if win64:
                for b in bindings:
                    if b.name in expected:
                        b.convention = expected[b.name].convention
            return bindings
        return parse

    for rel, parse in (("examples/vb6/Korvel.bas", lambda t, w: parse_vb(t, w, vb_dlls)),
                       ("examples/vb6/Korvel64.bas", parse_vba7(False)),
                       ("examples/vb6/Korvel64.bas", parse_vba7(True)),
                       # (the system's functions it imports, LoadLibraryA, are not the suite's)
                       ("examples/csharp/Korvel.cs",
                        lambda t, w: [b for b in parse_cs(t, w)
                                      if (b.dll or "").lower() in [d.lower() for d, *_ in LIBRARIES]]),
                       ("examples/python/korvel.py", parse_python)):
        bindings = parse(read(rel), rel)
        if listing is not None:
            listing.extend(bindings)
        check_complete(expected, bindings, rel, errors)
        check_dll(bindings)
        for b in bindings:
            if b.name in expected:
                compare(expected[b.name], b, errors, check_names=not rel.endswith(".py"))
    return errors


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=ROOT)
    parser.add_argument("--package", action="store_true",
                        help="the root is an unpacked release package")
    parser.add_argument("--list", action="store_true", help="list every binding found")
    args = parser.parse_args(argv[1:])
    listing = []
    try:
        errors = check_tree(args.root, listing, package=args.package)
    except (ValueError, OSError, SyntaxError) as error:
        print(f"check_bindings: {error}", file=sys.stderr)
        return 1
    if args.list:
        for b in listing:
            params = ", ".join(k if n is None else f"{k} {n}" for k, n in b.params or [])
            print(f"{b.where}: {b.dll} {b.convention} {b.result} {b.name}({params})")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
