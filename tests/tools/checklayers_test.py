#!/usr/bin/env python3
"""Runs tools/checklayers.py on small trees built here and checks what it reports.

Usage: checklayers_test.py PATH_TO_CHECKLAYERS_PY
"""
import importlib.util
import os
import subprocess
import sys
import tempfile

# Each case: files of a toolset/ tree (path -> text), the exit status expected, and lines the
# report must hold (and, for a tree that passes, nothing at all).
CASES = [
    ("a model including a service keeps the order",
     {"module/area.h": '#include "services/localize.h"\n', "services/localize.h": ""},
     0, []),
    ("a service including the module model runs up",
     {"module/area.h": "", "services/localize.h": '#include <string>\n\n#include "module/area.h"\n'},
     1, ['toolset/services/localize.h:3: #include "module/area.h" runs up from services to module']),
    ("an include beside the file resolves to its own folder",
     {"services/localize.h": '#include "messagequeue.h"\n', "services/messagequeue.h": ""},
     0, []),
    ("a bare name found through another folder's include path resolves to that folder",
     {"services/localize.h": '#include "veyrapanel.h"\n', "panels/veyrapanel.h": ""},
     1, ['toolset/services/localize.h:1: #include "veyrapanel.h" runs up from services to panels']),
    ("the main window including a dialog keeps the order",
     {"frame/frame.cpp": '#include "dialogs/dlgwizard.h"\n', "dialogs/dlgwizard.h": ""},
     0, []),
    ("a dialog including the main window runs up",
     {"frame/frame.h": "", "dialogs/dlgwizard.cpp": '#include "frame/frame.h"\n'},
     1, ['toolset/dialogs/dlgwizard.cpp:1: #include "frame/frame.h" runs up from dialogs to frame']),
    ("a folder without a layer is named",
     {"newarea/thing.h": ""},
     1, ["toolset/newarea: folder has no layer in tools/checklayers.py"]),
    ("includes outside the toolset are not checked",
     {"services/localize.h": '#include "plat/ui/form.h"\n#include "exobase/exostring.h"\n'},
     0, []),
]


# Each case: a layer table from the bottom up, and the report on its top-level folders' runs.
RUN_CASES = [
    ("a top-level folder with its subfolders in one run passes",
     ["services/spelling", "services", "module", "module/view", "frame"], []),
    ("a layer of another folder between two of a folder's layers is named",
     ["services", "module", "services/model", "frame"],
     ["toolset/services: its layers services and services/model are not one run: module lies between them"]),
    ("every layer inside the broken run is named",
     ["module", "services", "objects", "module/view"],
     ["toolset/module: its layers module and module/view are not one run: services lies between them",
      "toolset/module: its layers module and module/view are not one run: objects lies between them"]),
    ("a subfolder below its parent's run breaks it too",
     ["script/sedit", "panels", "script"],
     ["toolset/script: its layers script/sedit and script are not one run: panels lies between them"]),
]


def load(checker):
    spec = importlib.util.spec_from_file_location("checklayers", checker)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def run_rule_failures(checker):
    module = load(checker)
    failures = 0
    for name, layers, expected in RUN_CASES:
        got = module.broken_runs(layers)
        if got != expected:
            failures += 1
            print(f"FAIL {name}: reported {got}, expected {expected}")
        else:
            print(f"ok   {name}")
    return failures


def run_case(checker, files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, "toolset", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        result = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines()


def main(argv):
    checker = argv[1]
    failures = 0
    for name, files, expected_status, expected_lines in CASES:
        status, lines = run_case(checker, files)
        wrong = []
        if status != expected_status:
            wrong.append(f"exit status {status}, expected {expected_status}")
        for line in expected_lines:
            if line not in lines:
                wrong.append(f"missing report line: {line}")
        if expected_status == 0 and lines:
            wrong.append(f"unexpected report: {lines}")
        if expected_status == 1 and len(lines) != len(expected_lines):
            wrong.append(f"report holds more than expected: {lines}")
        if wrong:
            failures += 1
            print(f"FAIL {name}: " + "; ".join(wrong))
        else:
            print(f"ok   {name}")
    failures += run_rule_failures(checker)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
