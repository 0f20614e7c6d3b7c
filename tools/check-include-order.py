#!/usr/bin/env python3
"""Checks that the libraries of src/ depend in one direction only.

Each folder of src/ is one library, and the libraries form one fixed order (LAYERS,
lowest first; ARCHITECTURE.md explains it). A source file may include headers of its
own library and of libraries below it; an include of a library above it, or of a
folder that is not in the order, is reported. The DEPS of each velmora_subsystem in
src/*/CMakeLists.txt are held to the same rule.

Usage: check-include-order.py [SRC_DIR]   (default: the src/ next to tools/)
Exit status 0 when every include and dependency points down, 1 otherwise.
"""
import os
import re
import sys

LAYERS = ["platform", "core", "save", "file", "render", "input", "script", "display",
          "sound", "text", "video", "net", "engine", "shell"]
RANK = {name: index for index, name in enumerate(LAYERS)}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]*"')
SUBSYSTEM = re.compile(r'velmora_subsystem\(\s*(\w+)([^)]*)\)', re.S)
DEPENDENCY = re.compile(r'\bvelmora_(\w+)')


def check_includes(src):
    problems = []
    for folder, _, files in os.walk(src):
        library = os.path.relpath(folder, src).split(os.sep)[0]
        if library == ".":
            continue
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".c")):
                continue
            path = os.path.join(folder, name)
            if library not in RANK:
                problems.append(f"{path}: folder {library}/ is not in the library order")
                break
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if target not in RANK:
                        problems.append(f"{path}:{number}: includes {target}/, which is not in the library order")
                    elif RANK[target] > RANK[library]:
                        problems.append(f"{path}:{number}: {library} includes {target}/ above it: {line.strip()}")
    return problems


def check_dependencies(src):
    problems = []
    for library in LAYERS:
        path = os.path.join(src, library, "CMakeLists.txt")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as listing:
            text = listing.read()
        for match in SUBSYSTEM.finditer(text):
            for dependency in DEPENDENCY.findall(match.group(2)):
                if dependency in RANK and RANK[dependency] >= RANK[library]:
                    problems.append(f"{path}: velmora_{library} depends on velmora_{dependency}, not below it")
    return problems


def main(arguments):
    src = arguments[1] if len(arguments) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if not os.path.isdir(src):
        print(f"check-include-order: no folder {src}", file=sys.stderr)
        return 2
    problems = check_includes(src) + check_dependencies(src)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} dependencies point up the order: " + " -> ".join(LAYERS))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
