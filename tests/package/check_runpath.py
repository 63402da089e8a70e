"""Where the built programs look for shared libraries: every RUNPATH and RPATH entry of every ELF
program and library in the build tree, and in a fresh install of it, must be an absolute folder.
An empty entry is the working folder to the dynamic loader, and the program opens files in the
folder it is started in, so a library planted there would run as the user; a relative one is the
same, and $ORIGIN has nothing of ours to find beside the program.

Usage: check_runpath.py BUILD_TREE CMAKE PROGRAM...; each PROGRAM must be among those found.
"""
import os
import struct
import subprocess
import sys
import tempfile

PT_LOAD, PT_DYNAMIC = 1, 2
DT_NULL, DT_STRTAB, DT_RPATH, DT_RUNPATH = 0, 5, 15, 29
ET_EXEC, ET_DYN = 2, 3


def search_paths(path):
    """The (tag name, value) of each RPATH and RUNPATH in the ELF file at path; None if it is not a
    linked ELF program or library."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or len(data) < 64:
        return None
    wide = data[4] == 2
    end = "<" if data[5] == 1 else ">"
    e_type = struct.unpack_from(end + "H", data, 16)[0]
    if e_type not in (ET_EXEC, ET_DYN):
        return None
    if wide:
        phoff, = struct.unpack_from(end + "Q", data, 32)
        phentsize, phnum = struct.unpack_from(end + "HH", data, 54)
        header, dyn_entry = end + "IIQQQQQQ", end + "qQ"
    else:
        phoff, = struct.unpack_from(end + "I", data, 28)
        phentsize, phnum = struct.unpack_from(end + "HH", data, 42)
        header, dyn_entry = end + "IIIIIIII", end + "iI"
    loads, dynamic = [], None
    for i in range(phnum):
        fields = struct.unpack_from(header, data, phoff + i * phentsize)
        if wide:
            p_type, _, p_offset, p_vaddr, _, p_filesz = fields[:6]
        else:
            p_type, p_offset, p_vaddr, _, p_filesz = fields[:5]
        if p_type == PT_LOAD:
            loads.append((p_vaddr, p_offset, p_filesz))
        elif p_type == PT_DYNAMIC:
            dynamic = (p_offset, p_filesz)
    if dynamic is None:
        return []
    entries = []
    step = struct.calcsize(dyn_entry)
    for at in range(dynamic[0], dynamic[0] + dynamic[1] - step + 1, step):
        tag, value = struct.unpack_from(dyn_entry, data, at)
        if tag == DT_NULL:
            break
        entries.append((tag, value))
    strtab = next((v for t, v in entries if t == DT_STRTAB), None)
    found = []
    for tag, value in entries:
        if tag not in (DT_RPATH, DT_RUNPATH):
            continue
        offset = next(o + strtab - v for v, o, size in loads if v <= strtab < v + size)
        text = data[offset + value:data.index(b"\0", offset + value)].decode("utf-8", "replace")
        found.append(("RPATH" if tag == DT_RPATH else "RUNPATH", text))
    return found


def faults(tree):
    """The checked files under tree and the faults found in them."""
    checked, found = [], []
    for folder, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            paths = search_paths(path)
            if paths is None:
                continue
            checked.append(path)
            for tag, value in paths:
                wrong = sorted({entry for entry in value.split(":") if not entry.startswith("/")})
                if wrong:
                    found.append(f"{path}: {tag} [{value}] has entries that are no absolute folder: "
                                 + ", ".join(map(repr, wrong)))
    return checked, found


def main():
    tree, cmake, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
    checked, found = faults(tree)
    missing = [p for p in programs if os.path.realpath(p) not in map(os.path.realpath, checked)]
    with tempfile.TemporaryDirectory(prefix="tavrin-runpath-") as prefix:
        # The install step rewrites the search path of what it installs.
        subprocess.run([cmake, "--install", tree, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        installed, installed_found = faults(prefix)
        if not installed:
            missing.append(f"a program installed in {prefix}")
        checked += installed
        found += installed_found
    for line in found:
        print(line)
    for program in missing:
        print(f"not found among the built ELF files: {program}")
    print(f"{len(checked)} ELF files checked, {len(found)} faults")
    return 1 if found or missing else 0


if __name__ == "__main__":
    sys.exit(main())
