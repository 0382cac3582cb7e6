"""Readers for the suite's export lists (.def files) and public headers.

Used by the build to write the decorated .def files that the import libraries
are made from, and by the binding checks.
"""
import re
from dataclasses import dataclass, field


@dataclass
class DefExport:
    name: str
    ordinal: int = None
    private: bool = False
    flags: list = field(default_factory=list)


@dataclass
class DefFile:
    library: str
    exports: list


def read_def(path):
    """Reads a module-definition file: its LIBRARY name and EXPORTS entries."""
    library = None
    exports = []
    in_exports = False
    with open(path, encoding="ascii") as f:
        for raw in f:
            line = raw.split(";", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            keyword = words[0].upper()
            if keyword == "LIBRARY":
                library = words[1].strip('"') if len(words) > 1 else None
                in_exports = False
                continue
            if keyword == "EXPORTS":
                in_exports = True
                words = words[1:]
                if not words:
                    continue
            elif keyword in ("DESCRIPTION", "STACKSIZE", "HEAPSIZE", "SECTIONS", "VERSION",
                             "NAME", "IMPORTS"):
                in_exports = False
                continue
            if not in_exports:
                continue
            name = words[0]
            if "=" in name:
                name = name.split("=", 1)[0]
            export = DefExport(name=name)
            for w in words[1:]:
                if w.startswith("@") and w[1:].isdigit():
                    export.ordinal = int(w[1:])
                elif w.upper() == "PRIVATE":
                    export.private = True
                else:
                    export.flags.append(w)
            exports.append(export)
    if library is None:
        raise ValueError(f"{path}: no LIBRARY line")
    return DefFile(library=library, exports=exports)


@dataclass
class Prototype:
    name: str
    result: str
    convention: str  # "stdcall" or "cdecl"
    params: list     # [(type, name)]

    @property
    def arg_bytes(self):
        # Every parameter of these exports is a 32-bit int, pointer or reference.
        return 4 * len(self.params)


_CONVENTIONS = {"WINAPI": "stdcall", "__stdcall": "stdcall", "STDAPICALLTYPE": "stdcall",
                "CALLBACK": "stdcall", "__cdecl": "cdecl", "CDECL": "cdecl"}

_PROTO = re.compile(
    r"(?P<result>[A-Za-z_][\w \t\*]*?)\s+(?P<conv>WINAPI|__stdcall|STDAPICALLTYPE|CALLBACK|__cdecl|CDECL)"
    r"\s+(?P<name>[A-Za-z_]\w*)\s*\((?P<params>[^)]*)\)\s*;")


def _strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def _split_param(p):
    p = " ".join(p.split())
    m = re.match(r"^(?P<type>.*?[\s\*&])(?P<name>[A-Za-z_]\w*)$", p)
    if not m:
        raise ValueError(f"parameter without a name: {p!r}")
    return (m.group("type").strip(), m.group("name"))


def read_header(path):
    """Gives the function prototypes of a public header, by name."""
    with open(path, encoding="ascii") as f:
        return parse_prototypes(f.read(), path)


def parse_prototypes(text, where="text"):
    """Gives the function prototypes of C declarations, by name."""
    text = _strip_comments(text)
    prototypes = {}
    for m in _PROTO.finditer(text):
        params = m.group("params").strip()
        if params in ("", "void"):
            plist = []
        else:
            plist = [_split_param(p) for p in params.split(",")]
        proto = Prototype(name=m.group("name"), result=" ".join(m.group("result").split()),
                          convention=_CONVENTIONS[m.group("conv")], params=plist)
        if proto.name in prototypes:
            raise ValueError(f"{where}: {proto.name} declared twice")
        prototypes[proto.name] = proto
    return prototypes


def decorated_def(deffile, prototypes):
    """Text of a .def file whose stdcall names carry their @N argument size.

    dlltool -k (kill-at) then makes import libraries that bind the decorated
    symbols a compiler emits (_Name@N) to the undecorated names the DLL
    exports.
    """
    lines = [f"LIBRARY {deffile.library}", "EXPORTS"]
    for e in deffile.exports:
        proto = prototypes.get(e.name)
        if proto is None:
            raise ValueError(f"export {e.name} has no prototype in the header")
        name = e.name
        if proto.convention == "stdcall":
            name = f"{e.name}@{proto.arg_bytes}"
        parts = ["    " + name]
        if e.ordinal is not None:
            parts.append(f"@{e.ordinal}")
        parts.extend(e.flags)
        if e.private:
            parts.append("PRIVATE")
        lines.append(" ".join(parts))
    return "\n".join(lines) + "\n"
