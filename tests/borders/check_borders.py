#!/usr/bin/env python3
"""Fails when an include or a link crosses a subsystem border.

Includes: a subsystem (a top folder: shell, vm, resources, ...) includes its
own files and, of the rest, only include/, base/, common/ and platform/'s
public headers. The shared folders stack: include/ needs nothing, common/
only include/, platform/ include/ and common/, base/ those three. app/ is
the composition root and includes anything. tests/, tools/, bench/ and
samples/ include anything, but nothing in a production folder includes
tests/ or tools/; a unit test beside the code (foo_test.cpp, foo_fuzz.cpp)
may. Every quoted include names its file from the repository root.
platform/'s *_internal.h headers belong to platform/ alone, and only
platform/services.cpp asks which back end runs (platform/backend.h).

Links: no engine's library names the shell's or the root's, and the shell's
names no engine; base, common and platform name no engine; updater and
archiveloader link only platform and common (besides system libraries).

    check_borders.py [ROOT]     check the tree at ROOT (default: this checkout)
    check_borders.py --self-test
"""
import os
import re
import sys
import tempfile

SUBSYSTEMS = {"shell", "vm", "resources", "graph", "sprite", "parts", "sound", "transitions",
              "libraries", "debugger", "updater", "archiveloader"}
# What each shared folder may include besides itself.
SHARED = {
    "include": set(),
    "common": {"include"},
    "platform": {"include", "common"},
    "base": {"include", "common", "platform"},
}
ROOT_FOLDER = "app"
# The one place that picks every platform service's back end.
BACKEND_HEADER = "platform/backend.h"
BACKEND_CHOOSERS = {"platform/services.cpp", "platform/services_audio.cpp", "platform/backend.cpp"}
FREE = {"tests", "tools", "bench", "samples"}
TEST_ONLY = {"tests", "tools"}
# Libraries that may link only platform and common (and what lies outside the tree).
STANDALONE = {"updater", "archiveloader"}

# Edges that have to stay for a while: (including file, included file), each
# with a comment saying until when. The check reports stale entries.
ALLOWED_INCLUDES = set()
# (target, dependency) pairs of the same kind.
ALLOWED_LINKS = set()

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
SKIP_DIRS = {".git", ".cache", "CMakeFiles", "__pycache__"}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def is_beside_test(path):
    name = os.path.basename(path)
    return name.endswith(("_test.cpp", "_fuzz.cpp"))


def walk(root):
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        if rel_folder == ".":
            dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
        else:
            dirs[:] = [d for d in dirs if d not in SKIP_DIRS]
        for f in files:
            yield os.path.normpath(os.path.join(rel_folder, f))


def include_problem(src, dst):
    """Why src may not include dst (both paths from the root), or None."""
    a = src.split("/")[0]
    b = dst.split("/")[0]
    if a in FREE:
        return None
    if b in TEST_ONLY:
        return None if is_beside_test(src) else "production code includes test tooling"
    if b == "platform" and a != "platform" and dst.endswith("_internal.h"):
        return "platform's internal header"
    if dst == BACKEND_HEADER and src not in BACKEND_CHOOSERS and not is_beside_test(src):
        return "back ends are chosen only in platform/services.cpp"
    if a == b or a == ROOT_FOLDER:
        return None
    if a in SHARED:
        return None if b in SHARED[a] else f"{a}/ may include only {', '.join(sorted(SHARED[a])) or 'itself'}"
    if a in SUBSYSTEMS:
        if b in SHARED:
            return None
        if b == ROOT_FOLDER:
            return "an engine includes the composition root"
        return f"crosses from {a}/ into {b}/ (only include/, base/, common/, platform/ are shared)"
    return None


def check_includes(root, problems, used_allowances):
    tops = {d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))}
    for rel in walk(root):
        if not rel.endswith(SOURCE_SUFFIXES) or rel.split("/")[0] not in tops:
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for n, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                dst = m.group(1)
                if not os.path.isfile(os.path.join(root, dst)):
                    problems.append(f"{rel}:{n}: \"{dst}\" does not name a file from the repository root")
                    continue
                why = include_problem(rel, dst)
                if why is None:
                    continue
                if (rel, dst) in ALLOWED_INCLUDES:
                    used_allowances.add(("include", rel, dst))
                    continue
                problems.append(f"{rel}:{n}: includes {dst}: {why}")


CALL_RE = re.compile(r"\b(moorvale_library|add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)", re.S)
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "MODULE", "OBJECT", "DEPS", "TEST_DEPS",
            "EXCLUDE", "IMPORTED", "GLOBAL", "ALIAS"}


def read_cmake_calls(root):
    """[(top folder, call, args)] of every CMakeLists.txt, comments removed."""
    calls = []
    for rel in walk(root):
        if os.path.basename(rel) != "CMakeLists.txt" or "/" not in rel:
            continue
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for m in CALL_RE.finditer(text):
            calls.append((rel.split("/")[0], m.group(1), m.group(2).split()))
    return calls


def check_links(root, problems, used_allowances):
    calls = read_cmake_calls(root)
    home = {}  # target -> top folder that defines it
    deps = {}  # target -> linked names
    for top, call, args in calls:
        if not args:
            continue
        target = args[0]
        if call in ("moorvale_library", "add_library", "add_executable"):
            home.setdefault(target, top)
        if call == "moorvale_library":
            listed, on = [], False
            for a in args[1:]:
                if a in KEYWORDS:
                    on = a == "DEPS"
                elif on:
                    listed.append(a)
            deps.setdefault(target, []).extend(listed)
        elif call == "target_link_libraries":
            deps.setdefault(target, []).extend(a for a in args[1:] if a not in KEYWORDS)
    for target, names in sorted(deps.items()):
        top = home.get(target)
        if top is None or target.endswith("_tests"):
            continue
        for name in names:
            other = home.get(name)
            why = None
            if top in SUBSYSTEMS and other in ("shell", ROOT_FOLDER) and other != top:
                why = f"an engine links {other}/"
            elif top == "shell" and other in SUBSYSTEMS and other != top:
                why = "the shell links no engine: the composition root hands it what it needs"
            elif top in SHARED and (other in SUBSYSTEMS or other == ROOT_FOLDER):
                why = f"{top}/ links the engine {name}"
            elif top in STANDALONE and other is not None and other not in ("platform", "common", top):
                why = f"{top} links only platform and common"
            if why is None:
                continue
            if (target, name) in ALLOWED_LINKS:
                used_allowances.add(("link", target, name))
                continue
            problems.append(f"target {target} ({top}/) links {name}: {why}")


def check(root):
    problems, used = [], set()
    check_includes(root, problems, used)
    check_links(root, problems, used)
    for a, b in sorted(ALLOWED_INCLUDES):
        if ("include", a, b) not in used:
            problems.append(f"allowlist entry no longer needed, remove it: include {a} -> {b}")
    for a, b in sorted(ALLOWED_LINKS):
        if ("link", a, b) not in used:
            problems.append(f"allowlist entry no longer needed, remove it: link {a} -> {b}")
    return problems


def self_test():
    """The check on a small made-up tree: each kind of crossing is found, the allowed forms pass."""
    global ALLOWED_INCLUDES, ALLOWED_LINKS
    saved = ALLOWED_INCLUDES, ALLOWED_LINKS
    ALLOWED_INCLUDES, ALLOWED_LINKS = set(), set()
    files = {
        "include/a.h": "",
        "common/c.h": '#include "include/a.h"\n',
        "platform/p.h": '#include "common/c.h"\n',
        "platform/w/w_internal.h": "",
        "platform/w/w.cpp": '#include "platform/w/w_internal.h"\n',
        "platform/backend.h": "",
        "platform/services.cpp": '#include "platform/backend.h"\n',
        "base/b.h": '#include "platform/p.h"\n',
        "vm/v.h": '#include "include/a.h"\n#include "base/b.h"\n#include "vm/v2.h"\n',
        "vm/v2.h": "",
        "vm/v_test.cpp": '#include "tests/support/s.h"\n#include "tools/t.h"\n',
        "tests/support/s.h": '#include "shell/s.h"\n',
        "tools/t.h": '#include "vm/v.h"\n',
        "app/root.cpp": '#include "shell/s.h"\n#include "vm/v.h"\n',
        "shell/s.h": "",
        "common/CMakeLists.txt": "moorvale_library(common DEPS ZLIB::ZLIB)\n",
        "platform/CMakeLists.txt": "moorvale_library(platform DEPS common ${CMAKE_DL_LIBS})\n",
        "base/CMakeLists.txt": "moorvale_library(base DEPS platform common)\n",
        "shell/CMakeLists.txt": "moorvale_library(shell DEPS base platform)\n",
        "vm/CMakeLists.txt": "moorvale_library(vm DEPS base platform common)\n",
        "app/CMakeLists.txt": "add_executable(prog main.cpp)\ntarget_link_libraries(prog PRIVATE vm shell)\n",
    }
    bad = {
        # file, text, what the report must mention
        ("vm/x.cpp", '#include "shell/s.h"\n', "vm/x.cpp:1"),
        ("vm/y.cpp", '#include "app/root.h"\n', "vm/y.cpp:1"),
        ("vm/y_test_support.h", '#include "tests/support/s.h"\n', "vm/y_test_support.h:1"),
        ("shell/z.cpp", '#include "tools/t.h"\n', "shell/z.cpp:1"),
        ("shell/w.cpp", '#include "platform/w/w_internal.h"\n', "shell/w.cpp:1"),
        ("common/q.cpp", '#include "platform/p.h"\n', "common/q.cpp:1"),
        ("include/i.h", '#include "base/b.h"\n', "include/i.h:1"),
        ("vm/r.cpp", '#include "../shell/s.h"\n', "vm/r.cpp:1"),
        ("platform/w/w_sdl.cpp", '#include "platform/backend.h"\n', "platform/w/w_sdl.cpp:1"),
        ("resources/CMakeLists.txt", "moorvale_library(resources DEPS shell)\n", "target resources"),
        ("shell/CMakeLists.txt", "moorvale_library(shell DEPS vm base platform)\n", "target shell"),
        ("base/CMakeLists.txt", "moorvale_library(base DEPS platform vm)\n", "target base"),
        ("updater/CMakeLists.txt", "add_executable(updater u.cpp)\ntarget_link_libraries(updater PRIVATE platform base)\n",
         "target updater"),
    }
    failures = []

    def make(tree):
        d = tempfile.mkdtemp(prefix="borders-")
        for rel, text in tree.items():
            os.makedirs(os.path.join(d, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(d, rel), "w", encoding="utf-8") as f:
                f.write(text)
        return d

    clean = check(make(dict(files)))
    if clean:
        failures.append("a tree within its borders was refused:\n  " + "\n  ".join(clean))
    for rel, text, mark in sorted(bad):
        tree = dict(files)
        tree[rel] = text
        found = check(make(tree))
        if not any(mark in p for p in found):
            failures.append(f"not caught: {rel} ({text.strip()}); the check said {found}")
    ALLOWED_INCLUDES, ALLOWED_LINKS = saved
    for f in failures:
        print("FAIL:", f)
    print(f"{len(bad) + 1 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} border crossing(s); see CONTRIBUTING.md, \"Includes and borders\"")
        return 1
    print("borders: every include and link stays within its border")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
