#!/usr/bin/env python3
"""Checks the include graph of the sources against the layers.

Every quoted include of a source file under the layers' folders is an edge
from the file's unit (its path without the extension: a header and its
source are one unit) to the included unit. The check fails when an edge runs
from a layer to one it may not use, or when units include each other in a
loop. --pretend FILE:HEADER adds an include that is not in the tree, so a
test can show that a forbidden include or a loop is caught.
"""
import argparse
import os
import re
import sys

# Layers from the bottom up, and what each may include besides itself.
# "maps" are the two device register maps the show programs through.
LAYERS = {
    "core": set(),
    "vga_model": {"core", "maps"},
    "card_model": {"core", "maps"},
    "pc": {"core", "vga_model", "card_model", "maps"},
    "vga_routines": {"core", "maps"},
    "data": set(),
    "player": {"core", "maps", "data"},
    "common": {"core", "data"},
    "render": {"core"},
    "shell": {"core", "vga_routines", "maps", "player", "common", "data"},
    "scenes": {"core", "vga_routines", "maps", "player", "common", "render", "shell", "data"},
    "show": {"core", "vga_routines", "maps", "player", "common", "render", "shell", "scenes", "data"},
    "module_player": {"core", "maps", "player", "card_model"},
    "host": {"core", "vga_model", "card_model", "pc", "maps", "vga_routines", "data", "player", "common",
             "render", "shell", "scenes", "show", "module_player"},
}

# The one header that runs upward: the aggregate of every module's state,
# which names each scene's state struct.
AGGREGATE = "shell/show.h"
AGGREGATE_MAY_INCLUDE = re.compile(r"^(scenes/[a-z_]+/[a-z_]+_state\.h|render/polygon\.h|common/common_state\.h|player/player\.h)$")

MAPS = {"vga/adapter/ports.h", "player/card/registers.h"}

# Headers made at build time from assets/ (the embedded data).
DATA_FOLDERS = ("texts/", "scene_pictures/", "block_picture/", "caption/", "font/", "music/", "pictures/",
                "sine_table/", "assets/")

SOURCE_FOLDERS = ("platform/", "vga/", "pc/", "player/", "common/", "render/", "shell/", "scenes/", "show/",
                  "host/", "tools/modplay/module_player")


def layer_of(path):
    if path in MAPS:
        return "maps"
    if path.startswith("platform/"):
        return "core"
    if path.startswith("vga/adapter/"):
        return "vga_model"
    if path.startswith("vga/"):
        return "vga_routines"
    if path.startswith("player/card/"):
        return "card_model"
    if path.startswith("tools/modplay/module_player"):
        return "module_player"
    for folder in ("pc", "player", "common", "render", "shell", "scenes", "show", "host"):
        if path.startswith(folder + "/"):
            return folder
    if path.startswith(DATA_FOLDERS):
        return "data"
    return None


def unit_of(path):
    return os.path.splitext(path)[0]


def read_includes(root):
    includes = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            path = os.path.relpath(full, root).replace(os.sep, "/")
            if not path.startswith(SOURCE_FOLDERS):
                continue
            with open(full, encoding="utf-8") as f:
                includes[path] = re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.MULTILINE)
    return includes


def forbidden_edges(includes):
    problems = []
    for path, headers in sorted(includes.items()):
        layer = layer_of(path)
        if layer is None or layer == "maps":
            continue
        for header in headers:
            target = layer_of(header)
            if target is None:
                continue
            # A scene uses no other scene's files (what they share is below them).
            if layer == "scenes" and target == "scenes" and path.split("/")[1] != header.split("/")[1]:
                problems.append(f"{path} (scenes) includes {header}, another scene's file")
                continue
            if target == layer:
                continue
            if path == AGGREGATE and AGGREGATE_MAY_INCLUDE.match(header):
                continue
            if target not in LAYERS[layer]:
                problems.append(f"{path} ({layer}) includes {header} ({target}): {layer} may use only "
                                f"{', '.join(sorted(LAYERS[layer])) or 'itself'}")
    return problems


def loops(includes):
    graph = {}
    for path, headers in includes.items():
        if layer_of(path) in (None, "host"):
            continue
        edges = graph.setdefault(unit_of(path), set())
        for header in headers:
            if layer_of(header) not in (None, "host", "data") and unit_of(header) != unit_of(path):
                edges.add(unit_of(header))
    # Tarjan's strongly connected components; any with two or more units is a loop.
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return [f"these units include each other in a loop: {', '.join(c)}" for c in found]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--pretend", action="append", default=[], metavar="FILE:HEADER")
    args = parser.parse_args()
    includes = read_includes(args.root)
    for extra in args.pretend:
        path, header = extra.split(":", 1)
        includes.setdefault(path, []).append(header)
    problems = forbidden_edges(includes) + loops(includes)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} problem(s) in the include graph of {len(includes)} files")
        return 1
    print(f"the include graph of {len(includes)} files keeps the layers and has no loop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
