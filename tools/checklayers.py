#!/usr/bin/env python3
"""Reports every include in toolset/ that runs from a folder to a folder of a higher layer.

Usage: checklayers.py [SOURCE_ROOT]   (the repository root; by default the one above tools/)

Each folder of toolset/ is one layer; LAYERS lists them from the bottom up, and a file may
include files of its own folder and of folders listed before it. A folder missing from the
list is reported too, so a new one gets its place. An include is resolved as the compiler
finds it: beside the including file, under toolset/, else as the one toolset file whose path
ends with the included name (the folders that add their own include path). Includes outside
toolset/ (platform, base library, engine) are not checked here, nor are the tests, which
start the program from its top to drive a lower folder's windows.
Exit status: 0 when every include keeps the order, 1 otherwise.
"""
import os
import re
import sys

# The layers from the bottom up: base services, the module and object models, the views and
# their helpers, the property dialogs and editors, the main window.
LAYERS = [
    "services/spelling",
    "services",
    "script/sedit",
    "panels",
    "module",
    "objects",
    "objects/dialogs",
    "palette",
    "build",
    "services/model",
    "module/view",
    "viewer/cameras",
    "viewer/dialogs",
    "script",
    "services/dialogs",
    "script/editor",
    "script/wizard",
    "conversation",
    "dialogs",
    "item",
    "creature",
    "plot",
    "viewer",
    "verify",
    "module/exchange",
    "frame",
    "main",
]

# Includes that still run up, as (from folder, to folder): reason. Each waits for a folder that
# holds libraries of two layers to be split; an entry no include needs any more is reported.
EXCEPTIONS = {
    ("conversation", "plot"): "the conversation editor reads the journal, whose plot model reads "
                              "conversations: the conversation folder holds both the model and its editor",
    ("creature", "plot"): "the creature dialog opens the faction editor, and the plot wizard opens the "
                          "creature dialog: the plot folder holds both the plot model and the plot wizard",
    ("dialogs", "item"): "the store dialog (its own library, above the item forms) opens the inventory "
                         "editor, and the item wizard builds on the dialogs' wizard base",
}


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


def check(root):
    toolset = os.path.join(root, "toolset")
    rank = {name: index for index, name in enumerate(LAYERS)}
    sources = list_sources(toolset)
    source_set = set(sources)
    by_suffix = {}
    for path in sources:
        by_suffix.setdefault(os.path.basename(path), []).append(path)
    problems = []
    excused = set()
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
                if rank[to_folder] <= rank[from_folder]:
                    continue
                if (from_folder, to_folder) in EXCEPTIONS:
                    excused.add((from_folder, to_folder))
                else:
                    problems.append(f"toolset/{path}:{number}: #include \"{match.group(1)}\" runs up "
                                    f"from {from_folder} to {to_folder}")
    for (from_folder, to_folder) in EXCEPTIONS:
        if from_folder not in rank or to_folder not in rank or rank[to_folder] < rank[from_folder]:
            problems.append(f"exception {from_folder} -> {to_folder} is not an upward pair")
        elif ((from_folder, to_folder) not in excused and os.path.isdir(os.path.join(toolset, from_folder))
              and os.path.isdir(os.path.join(toolset, to_folder))):
            problems.append(f"exception {from_folder} -> {to_folder} is no longer needed: remove it")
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
        print(f"checklayers: {len(problems)} include(s) break the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
