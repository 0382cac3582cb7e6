#!/usr/bin/env python3
"""Checks the suite's public bindings against its export lists.

Every export of a .def file must be declared in the library's header with the
library's calling convention, and every binding (the C example that binds by
name, the VB6/VBA module, the C# declarations, the Python ctypes module) must
declare the header's exports with the same names, the same calling
convention, the same number and kinds of parameters and a matching result.
An ANSI text (LPCSTR, LPSTR) and a UTF-16 one (LPCWSTR, LPWSTR) are kinds of
their own, each matched against a language's form of it: for UTF-16, C#'s
string and StringBuilder under CharSet.Unicode or MarshalAs(LPWStr),
Python's c_wchar_p, and in VB a Long (VBA 7: LongPtr) that every call of the
module passes StrPtr(text). Each Unicode entry of the header takes what its
ANSI twin takes, with UTF-16 texts.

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

# Libraries: export list, header, the calling convention all its exports use,
# and whether every export that takes or gives text has a Unicode twin (the
# name with a W).
LIBRARIES = [
    ("Korvel.dll", "print_library/Korvel.def", "include/korvel.h", "stdcall", True),
    ("Drubel.dll", "file_opener/Drubel.def", "include/drubel.h", "cdecl", False),
]
# The unpacked release package has the same headers, examples and guide; its
# export lists are the decorated ones in lib/ (stdcall names end in @N).
PACKAGE_DEFS = {"Korvel.dll": "lib/Korvel.def", "Drubel.dll": "lib/Drubel.def"}

# Parameter and result kinds, so that bindings in other languages compare.
# A text is an ANSI string the export reads, a buffer one it writes; a wide
# text and a wide buffer are the same in UTF-16.
C_KINDS = {"LPCSTR": "text", "LPSTR": "buffer", "LPCWSTR": "wide text", "LPWSTR": "wide buffer",
           "int": "int", "REFCLSID": "guid", "REFIID": "guid", "LPVOID *": "outptr",
           "HRESULT": "hresult", "HINSTANCE": "handle"}
WIDE = {"wide text", "wide buffer"}
# (the header's kind, a binding's kind) that agree: besides the same kind, a
# text and a buffer are both an ANSI string pointer in VB6 and Python, their
# wide forms a c_wchar_p in Python, and a pointer-sized value holding
# StrPtr(text) in VBA 7 (ByVal LongPtr).
COMPATIBLE = {("text", "string"), ("buffer", "string"), ("wide text", "wide string"),
              ("wide buffer", "wide string"), ("wide text", "pointer"), ("wide buffer", "pointer"),
              ("hresult", "int"), ("handle", "int")}
# 32-bit VB6 and VBA pass StrPtr(text) as a ByVal Long, which is pointer-sized
# there only.
VB32_WIDE = {("wide text", "int"), ("wide buffer", "int")}


class Binding:
    """One declaration of an export in some language."""

    def __init__(self, name, convention, params, result, where, dll=None):
        self.name = name
        self.convention = convention
        self.params = params  # [(kind, name or None)]
        self.result = result
        self.where = where
        self.dll = dll
        self.vb_name = None  # VB: the name the module calls it by


def c_kind(c_type):
    t = " ".join(c_type.split())
    if t not in C_KINDS:
        raise ValueError(f"type {t!r} has no kind")
    return C_KINDS[t]


def expected_from_header(prototypes):
    return {p.name: Binding(p.name, p.convention, [(c_kind(t), n) for t, n in p.params],
                            c_kind(p.result), "header") for p in prototypes.values()}


def _a(kind):
    return ("an " if kind[:1] in "aeiou" else "a ") + kind


def compare(expected, binding, errors, check_names=True, also=frozenset()):
    """Reports where the binding differs from the header's prototype; also:
    more (header kind, binding kind) pairs that agree in this binding."""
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
    agree = COMPATIBLE | also
    for i, ((kind, name), (want_kind, want_name)) in enumerate(zip(binding.params, expected.params)):
        if kind != want_kind and (want_kind, kind) not in agree:
            errors.append(f"{where}: parameter {i + 1} is {_a(kind)}, the header has {_a(want_kind)}")
        if check_names and name is not None and name != want_name:
            errors.append(f"{where}: parameter {i + 1} is named {name}, the header says {want_name}")
    if binding.result is not None and binding.result != expected.result and \
            (expected.result, binding.result) not in agree:
        errors.append(f"{where}: result is {_a(binding.result)}, the header gives {_a(expected.result)}")


def check_twins(expected, header_path, errors, required):
    """A Unicode entry (the name with a W) takes what its ANSI twin takes,
    with wide texts and buffers for the ANSI ones; with required, every
    export that takes or gives text has one."""
    narrow = {"wide text": "text", "wide buffer": "buffer"}
    for name, b in sorted(expected.items()):
        twin = expected.get(name[:-1]) if name.endswith("W") else None
        if twin is not None:
            shape = [(narrow.get(k, k), n) for k, n in b.params]
            if (shape, b.result, b.convention) != (twin.params, twin.result, twin.convention):
                errors.append(f"{header_path}: {name} does not take what {twin.name} takes, "
                              f"with wide texts")
            if not any(k in WIDE for k, _ in b.params):
                errors.append(f"{header_path}: {name} takes no wide text")
        elif required and any(k in ("text", "buffer") for k, _ in b.params) and name + "W" not in expected:
            errors.append(f"{header_path}: {name} takes text but has no Unicode entry {name}W")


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
_VB_FUNCTION = re.compile(r"^\s*(?P<scope>Public\s+|Private\s+)?Function\s+(?P<name>\w+)\s*\((?P<params>[^)]*)\)"
                          r"\s*As\s+(?P<result>\w+)(?P<body>.*?)^\s*End\s+Function", re.M | re.S | re.I)
_VB_DISPCALL = re.compile(r"DispCallFunc\s*\(\s*[^,]+,\s*[^,]+,\s*(\w+)\s*,\s*[^,]+,\s*(\d+)\s*,")


def _vb_kind(passing, vb_type):
    passing = (passing or "ByRef").lower()
    vb_type = vb_type.lower()
    if passing == "byval" and vb_type == "string":
        return "string"
    if passing == "byval" and vb_type == "long":
        return "int"
    if passing == "byval" and vb_type == "longptr":
        return "pointer"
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


def vb_code(text):
    """VB source without comments, each continued line joined into one."""
    return "\n".join(re.sub(r"'.*$", "", line) for line in text.replace(" _\n", " ").split("\n"))


def parse_vb(text, where, dlls):
    """Declares of the given DLLs (stdcall), and Public Functions that call a
    cdecl export through DispCallFunc: in their own body, or through a
    function of the module that takes the export's name (GetProcAddress of
    its parameter) and calls it through DispCallFunc."""
    text = vb_code(text)
    bindings = []
    for m in _VB_DECLARE.finditer(text):
        if m.group("lib").lower() not in [d.lower() for d in dlls]:
            continue
        name = m.group("alias") or m.group("name")
        b = Binding(name, "stdcall", _vb_params(m.group("params")), _vb_result(m.group("result")), where,
                    dll=m.group("lib"))
        b.vb_name = m.group("name")
        bindings.append(b)
    functions = list(_VB_FUNCTION.finditer(text))
    # Functions that call the export whose name they are given.
    callers = {}
    for m in functions:
        call = _VB_DISPCALL.search(m.group("body"))
        params = [n for _, n in _vb_params(m.group("params"))]
        proc = re.search(r"GetProcAddress\s*\([^,]+,\s*(\w+)\s*\)", m.group("body"))
        if call and proc and proc.group(1) in params:
            callers[m.group("name").lower()] = (call, m.group("body"))
    for m in functions:
        if not (m.group("scope") or "").lower().startswith("public"):
            continue
        body = m.group("body")
        proc = re.search(r"GetProcAddress\s*\([^,]+,\s*\"(\w+)\"\s*\)", body)
        call = _VB_DISPCALL.search(body)
        if not proc or not call:
            through = next((t for t in re.finditer(r"\b(\w+)\s*\(\s*\"(\w+)\"", body)
                            if t.group(1).lower() in callers), None)
            if not through:
                continue
            call, body = callers[through.group(1).lower()]
            export = through.group(2)
        else:
            export = proc.group(1)
        params = _vb_params(m.group("params"))
        if int(call.group(2)) != len(params):
            b = Binding(export, "dispcall", params, None, f"{where} (DispCallFunc passes {call.group(2)} arguments)")
            b.vb_name = m.group("name")
            bindings.append(b)
            continue
        conv = {"CC_CDECL": "cdecl", "CC_STDCALL": "stdcall"}.get(call.group(1), call.group(1))
        lib = re.search(r"LoadLibrary[AW]?\s*\(\s*\"([^\"]+)\"\s*\)", body)
        b = Binding(export, conv, params, _vb_result(m.group("result")), where,
                    dll=lib.group(1) if lib else None)
        b.vb_name = m.group("name")
        bindings.append(b)
    return bindings


def _vb_calls(code, vb_name):
    """The argument lists of the calls of vb_name in VB code: name(args) in
    an expression, or a statement name args (Declares, the function's own
    heading and the assignments of its result aside)."""
    calls = []
    code = re.sub(r'"[^"\n]*"', '""', code)
    for line in code.split("\n"):
        if re.match(r"^\s*(?:Public\s+|Private\s+)?Declare\b", line, re.I):
            continue
        for m in re.finditer(rf"\b{vb_name}\b", line, re.I):
            before, rest = line[:m.start()], line[m.end():]
            if re.search(r"\b(?:Function|Sub)\s+$", before, re.I) or re.match(r"\s*=", rest):
                continue
            if rest.lstrip().startswith("("):
                depth, args = 0, ""
                for ch in rest.lstrip():
                    depth += (ch == "(") - (ch == ")")
                    args += ch
                    if depth == 0:
                        break
                calls.append(_split_top_level(args[1:-1]))
            elif re.match(r"^\s*(?:Call\s+)?$", before, re.I) and rest.strip():
                calls.append(_split_top_level(rest))
    return calls


def vb_strptr_errors(code, bindings, expected, where):
    """A Unicode entry's texts travel as StrPtr(text) (a Declare's String
    parameter is always converted to ANSI): every call of an export in the
    module passes StrPtr(...) for each wide text or buffer, and for nothing
    else."""
    errors = []
    code = vb_code(code)
    for b in bindings:
        want = expected.get(b.name)
        if want is None or b.vb_name is None:
            continue
        for args in _vb_calls(code, b.vb_name):
            if len(args) != len(want.params):
                continue
            for i, (arg, (kind, _)) in enumerate(zip(args, want.params)):
                by_strptr = re.match(r"^StrPtr\s*\(.*\)$", arg, re.I) is not None
                if kind in WIDE and not by_strptr:
                    errors.append(f"{where}: a call of {b.vb_name} passes {arg} as parameter {i + 1}, "
                                  f"{_a(kind)}: pass StrPtr({arg})")
                elif kind not in WIDE and by_strptr:
                    errors.append(f"{where}: a call of {b.vb_name} passes {arg} as parameter {i + 1}, "
                                  f"{_a(kind)}")
    return errors


# --- C# ------------------------------------------------------------------------------

_CS_IMPORT = re.compile(r"\[DllImport\((?P<attr>[^\]]*)\)\]\s*(?:public|internal|private)?\s*static\s+extern\s+"
                        r"(?P<result>[\w.]+)\s+(?P<name>\w+)\s*\((?P<params>(?:[^()]|\([^()]*\))*)\)\s*;")
_CS_PARAM = re.compile(r"^(?:\[\s*MarshalAs\s*\(\s*UnmanagedType\.(?P<marshal>\w+)[^\]]*\]\s*)?"
                       r"(?P<type>(?:ref |out )?[\w.]+)\s+(?P<name>\w+)$")
_CS_KINDS = {"int": "int", "ref Guid": "guid", "out IntPtr": "outptr", "IntPtr": "handle"}
# How a string or StringBuilder is marshalled: by its MarshalAs, else by the
# declaration's CharSet. Without either (or with CharSet.Auto, ANSI or
# Unicode by platform) the declaration does not say which.
_CS_MARSHAL = {"LPStr": "ansi", "LPWStr": "unicode"}
_CS_CHARSET = {"Ansi": "ansi", "Unicode": "unicode"}


def _split_top_level(text):
    """The parts of a list separated by commas outside parentheses and brackets."""
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in "([":
            depth += 1
        elif ch in ")]":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def _cs_param_kind(c_type, marshal, charset):
    if c_type not in ("string", "StringBuilder"):
        return _CS_KINDS.get(c_type, c_type)
    what = "text" if c_type == "string" else "buffer"
    chars = _CS_MARSHAL.get(marshal, "other") if marshal else charset
    if chars == "ansi":
        return what
    if chars == "unicode":
        return f"wide {what}"
    return f"{what} of no stated character set"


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
        charset_m = re.search(r"CharSet\s*=\s*CharSet\.(\w+)", attr)
        charset = _CS_CHARSET.get(charset_m.group(1)) if charset_m else None
        entry = re.search(r"EntryPoint\s*=\s*\"(\w+)\"", attr)
        params = []
        for p in _split_top_level(m.group("params")):
            pm = _CS_PARAM.match(" ".join(p.split()))
            if not pm:
                raise ValueError(f"{where}: C# parameter {p!r} not understood")
            params.append((_cs_param_kind(pm.group("type"), pm.group("marshal"), charset), pm.group("name")))
        result = {"int": "int", "IntPtr": "handle", "uint": "hresult"}.get(m.group("result"),
                                                                          m.group("result"))
        bindings.append(Binding(entry.group(1) if entry else m.group("name"), conv, params, result,
                                where, dll=dll))
    return bindings


# --- Python ctypes -------------------------------------------------------------------

_PY_KINDS = {"c_char_p": "string", "c_wchar_p": "wide string", "c_int": "int", "c_void_p": "guid",
             "POINTER(c_void_p)": "outptr", "c_long": "hresult"}


def _py_kind(node):
    """The kind of a ctypes type, named alone or as ctypes.<name>."""
    name = re.sub(r"\bctypes\.", "", ast.unparse(node))
    return _PY_KINDS.get(name, name)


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
                argtypes[target.value.id] = [_py_kind(e) for e in value.elts]
            elif target.attr == "restype":
                restypes[target.value.id] = _py_kind(value)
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
    for dll, def_path, header_path, convention, twins_required in LIBRARIES:
        if package:
            def_path = PACKAGE_DEFS[dll]
        prototypes = read_header(os.path.join(root, header_path))
        lib_expected = expected_from_header(prototypes)
        for name, b in lib_expected.items():
            if b.convention != convention:
                errors.append(f"{header_path}: {name} is {b.convention}, {dll} exports are {convention}")
            dll_of[name] = dll
        check_twins(lib_expected, header_path, errors, twins_required)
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

    # The user guide's C prototypes are the header's, word for word. A
    # prototype shown in two places is the same in both.
    guide = "docs/user_guide.md"
    guide_prototypes = {}
    for block in re.findall(r"```c\n(.*?)```", read(guide), re.S):
        for name, g in parse_prototypes(block, guide).items():
            seen = guide_prototypes.setdefault(name, g)
            if (seen.result, seen.convention, seen.params) != (g.result, g.convention, g.params):
                errors.append(f"{guide}: two prototypes of {name} differ")
    header_prototypes = {}
    for _, _, header_path, _, _ in LIBRARIES:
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
    # In the VB modules each call of a Unicode entry passes its texts by StrPtr.
    vb_dlls = [d for d, *_ in LIBRARIES]
    suite_dlls = [d.lower() for d in vb_dlls]

    def vb(constants=None, win64=False):
        def parse(text, where):
            code = vb_conditional(text, constants) if constants else text
            if win64:
                where = f"{where} (Win64)"
            bindings = parse_vb(code, where, vb_dlls)
            if win64:
                for b in bindings:
                    if b.name in expected:
                        b.convention = expected[b.name].convention
            errors.extend(vb_strptr_errors(code, bindings, expected, where))
            return bindings
        return parse

    for rel, parse, also in (
            ("examples/vb6/Korvel.bas", vb(), VB32_WIDE),
            ("examples/vb6/Korvel64.bas", vb({"VBA7": True, "Win64": False}), VB32_WIDE),
            ("examples/vb6/Korvel64.bas", vb({"VBA7": True, "Win64": True}, win64=True), frozenset()),
            # (the system's functions it imports, LoadLibraryW, are not the suite's)
            ("examples/csharp/Korvel.cs",
             lambda t, w: [b for b in parse_cs(t, w) if (b.dll or "").lower() in suite_dlls], frozenset()),
            ("examples/python/korvel.py", parse_python, frozenset())):
        bindings = parse(read(rel), rel)
        if listing is not None:
            listing.extend(bindings)
        check_complete(expected, bindings, rel, errors)
        check_dll(bindings)
        for b in bindings:
            if b.name in expected:
                compare(expected[b.name], b, errors, check_names=not rel.endswith(".py"), also=also)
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
