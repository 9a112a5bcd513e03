#!/usr/bin/env python3
"""Reports every include in toolset/ that runs from a folder to a folder of a higher layer, and
every top-level folder whose layers are not one unbroken run.

Usage: checklayers.py [SOURCE_ROOT]   (the repository root; by default the one above tools/)

Each folder of toolset/ is one layer; LAYERS lists them from the bottom up, and a file may
include files of its own folder and of folders listed before it. A folder missing from the
list is reported too, so a new one gets its place. An include is resolved as the compiler
finds it: beside the including file, under toolset/, else as the one toolset file whose path
ends with the included name (the folders that add their own include path). Includes outside
toolset/ (platform, base library, engine) are not checked here, nor are the tests, which
start the program from its top to drive a lower folder's windows. A top-level folder of toolset/
with the folders it holds must be one run of LAYERS: a layer of another top-level folder between
two of its layers is reported with the folder it breaks.
Exit status: 0 when every include keeps the order and every run is whole, 1 otherwise.
"""
import os
import re
import sys

# The layers from the bottom up: base services, the module and object models, the views and
# their helpers, the property dialogs and editors, the main window. Every top-level folder with
# the folders it holds is one unbroken run of layers: no layer of another top-level folder lies
# between two of its layers, so that a folder's place shows what it may include.
LAYERS = [
    "services/spelling",
    "services",
    "sedit",
    "panels",
    "cameras",
    "module",
    "objects",
    "objects/dialogs",
    "conversation",
    "palette",
    "build",
    "moduleservices",
    "areaview",
    "loadscreen",
    "options",
    "script",
    "script/editor",
    "script/wizard",
    "plot",
    "plotforms",
    "conversationeditor",
    "dialogs",
    "item",
    "store",
    "creature",
    "plotwizard",
    "viewer",
    "verify",
    "exchange",
    "frame",
    "main",
]


INCLUDE_LINE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inc")


def list_sources(toolset):
    found = []
    for folder, _, names in os.walk(toolset):
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(folder, name), toolset).replace(os.sep, "/"))
    return sorted(found)


def resolve(including, included, sources, by_suffix):
    beside = os.path.normpath(os.path.join(os.path.dirname(including), included)).replace(os.sep, "/")
    for candidate in (beside, os.path.normpath(included).replace(os.sep, "/")):
        if candidate in sources:
            return candidate
    matches = by_suffix.get(os.path.basename(included), [])
    matches = [path for path in matches if path.endswith("/" + included)]
    return matches[0] if len(matches) == 1 else None


def folder_of(path):
    folder = os.path.dirname(path)
    return folder if folder else "."


def top_folder(layer):
    return layer.split("/", 1)[0]


def broken_runs(layers=None):
    """One line for each layer that lies inside the run of another top-level folder."""
    layers = LAYERS if layers is None else layers
    first, last = {}, {}
    for index, layer in enumerate(layers):
        first.setdefault(top_folder(layer), index)
        last[top_folder(layer)] = index
    problems = []
    for top in first:
        for index in range(first[top] + 1, last[top]):
            if top_folder(layers[index]) != top:
                problems.append(f"toolset/{top}: its layers {layers[first[top]]} and {layers[last[top]]} "
                                f"are not one run: {layers[index]} lies between them")
    return problems


def check(root):
    toolset = os.path.join(root, "toolset")
    rank = {name: index for index, name in enumerate(LAYERS)}
    sources = list_sources(toolset)
    source_set = set(sources)
    by_suffix = {}
    for path in sources:
        by_suffix.setdefault(os.path.basename(path), []).append(path)
    problems = broken_runs()
    for folder in sorted({folder_of(path) for path in sources}):
        if folder not in rank:
            problems.append(f"toolset/{folder}: folder has no layer in tools/checklayers.py")
    for path in sources:
        from_folder = folder_of(path)
        with open(os.path.join(toolset, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE_LINE.match(line)
                if not match:
                    continue
                target = resolve(path, match.group(1), source_set, by_suffix)
                if target is None:
                    continue
                to_folder = folder_of(target)
                if from_folder not in rank or to_folder not in rank:
                    continue
                if rank[to_folder] > rank[from_folder]:
                    problems.append(f"toolset/{path}:{number}: #include \"{match.group(1)}\" runs up "
                                    f"from {from_folder} to {to_folder}")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if not os.path.isdir(os.path.join(root, "toolset")):
        print(f"checklayers: no toolset folder under {root}", file=sys.stderr)
        return 2
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"checklayers: {len(problems)} problem(s) with the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
