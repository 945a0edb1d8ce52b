#!/usr/bin/env python3
"""Fails when a library includes a header of a library it does not link.

Every folder that holds an add_library() is one library; a header belongs to the library
of the folder it stands in. A library may include its own headers and those of the
libraries it links, directly or through them; everything else (a library above it, or one
beside it) is a layering fault, named with file and line. A folder with two libraries is a
fault too. Usage: check-layers.py [ROOT] (default: the repo above this script).
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
skip = re.compile(r"^(build[^/]*|\.git)(/|$)")

add_library = re.compile(r"add_library\(\s*(\w+)")
add_executable = re.compile(r"add_executable\(\s*([\w-]+)([^)]*)\)", re.S)
link_call = re.compile(r"target_link_libraries\(\s*([\w-]+)([^)]*)\)", re.S)
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

folder_of = {}
links = {}
# A program's own sources, which may include what the program links.
program_of = {}
faults = []
for folder, dirs, files in os.walk(root):
    rel = os.path.relpath(folder, root)
    rel = "" if rel == "." else rel
    if skip.match(rel):
        dirs[:] = []
        continue
    if "CMakeLists.txt" not in files:
        continue
    text = open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
    names = add_library.findall(text)
    if len(names) > 1:
        faults.append(f"{rel}/CMakeLists.txt: one folder holds {len(names)} libraries: {', '.join(names)}")
    for name in names:
        folder_of[name] = rel
    for program, sources in add_executable.findall(text):
        for source in sources.split():
            program_of[os.path.normpath(os.path.join(rel, source))] = program
    for target, args in link_call.findall(text):
        links.setdefault(target, set()).update(re.findall(r"\bvornaly_\w+", args))

library_in = {folder: name for name, folder in folder_of.items()}


def reachable(name):
    seen, todo = set(), [name]
    while todo:
        for dep in links.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def sources():
    """Each library's files, then each program source outside a library's folder, with its owner."""
    for name, folder in sorted(folder_of.items()):
        for file in sorted(os.listdir(os.path.join(root, folder))):
            if file.endswith((".h", ".cpp")):
                yield name, folder, file
    for source, program in sorted(program_of.items()):
        folder, file = os.path.split(source)
        if folder not in library_in and not skip.match(folder) and not folder.startswith("tests"):
            yield program, folder, file


for name, folder, file in sources():
    user = program_of.get(os.path.normpath(os.path.join(folder, file)), name)
    allowed = reachable(user) | {user, name}
    text = open(os.path.join(root, folder, file), encoding="utf-8", errors="replace").read()
    for match in include.finditer(text):
        header = match.group(1)
        owner = library_in.get(os.path.dirname(header))
        if owner is None or owner in allowed:
            continue
        line = text.count("\n", 0, match.start()) + 1
        faults.append(f"{os.path.join(folder, file)}:{line}: {user} includes {header} of {owner}, which it does not link")

for fault in faults:
    print(fault)
if faults:
    sys.exit(1)
print(f"layers: {len(folder_of)} libraries, each including only what it links")
