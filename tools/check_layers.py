#!/usr/bin/env python3
"""The portable folders include each other without a cycle, and none of them includes a
backend's or a toolkit's header: the platform layer is the only way down. The platform's core
(platform/core), which every backend stands on, is portable too: no toolkit's header, and
nothing of a backend."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PORTABLE = ["app", "portal", "install", "launcher", "game", "controls", "browser"]
NATIVE = re.compile(r"#\s*include\s*<(windows\.h|gtk/|gdk/|webkit2/|X11/|glib|cairo|pango)")
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
CORE = "platform/core"
BACKENDS = ("platform/gtk/", "platform/win32/", "platform/fake/")


def edges():
    found, problems = {}, []
    for folder in PORTABLE:
        top = os.path.join(ROOT, folder)
        for name in sorted(os.listdir(top)) if os.path.isdir(top) else []:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(top, name)
            with open(path, encoding="utf-8") as f:
                for line in f:
                    if NATIVE.search(line):
                        problems.append(f"{folder}/{name} includes a native header: {line.strip()}")
                    m = INCLUDE.search(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")[0]
                    if target in PORTABLE and target != folder:
                        found.setdefault(folder, {}).setdefault(target, f"{folder}/{name} -> {m.group(1)}")
                    elif target.startswith("platform") and "/" in m.group(1)[len("platform/"):]:
                        problems.append(f"{folder}/{name} reaches into a backend: {m.group(1)}")
    return found, problems


def core_problems():
    problems = []
    top = os.path.join(ROOT, CORE)
    for name in sorted(os.listdir(top)) if os.path.isdir(top) else []:
        if not name.endswith((".h", ".cpp")):
            continue
        with open(os.path.join(top, name), encoding="utf-8") as f:
            for line in f:
                m = INCLUDE.search(line)
                if NATIVE.search(line):
                    problems.append(f"{CORE}/{name} includes a native header: {line.strip()}")
                elif m and m.group(1).startswith(BACKENDS):
                    problems.append(f"{CORE}/{name} includes a backend's header: {m.group(1)}")
    return problems


def cycle(graph):
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in graph.get(node, {}):
            if state.get(nxt) == 1:
                return path + [node, nxt]
            if nxt not in state:
                found = visit(nxt, path + [node])
                if found:
                    return found
        state[node] = 2
        return None

    for node in PORTABLE:
        if node not in state:
            found = visit(node, [])
            if found:
                return found[found.index(found[-1]):]
    return None


def main():
    graph, problems = edges()
    problems += core_problems()
    loop = cycle(graph)
    if loop:
        steps = [graph[a][b] for a, b in zip(loop, loop[1:])]
        problems.append("the folders include each other in a cycle: " + " -> ".join(loop) + "\n  " + "\n  ".join(steps))
    for p in problems:
        print("FAILED:", p)
    order = ", ".join(f"{a} -> {', '.join(sorted(b))}" for a, b in sorted(graph.items()))
    print("folders:", order)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
