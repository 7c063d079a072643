#!/usr/bin/env python3
"""Checks the brain's house: its rooms stand in layers.

The brain's files live in rooms (sub-folders of src/brain), each room a
layer: a file may include files of its own room and of the rooms below it,
never of a room above. The facade (the brain's root folder) stands on all
the rooms it composes, and the operations the front ends call stand on the
facade. Inside a room, no two files may include each other, however far
round; a header and its .cpp count as one file here, so sentence.cpp
including records.h while records.h includes sentence.h is a cycle. The
front ends (src/ui, src/app, tools) stand on top and may include
only the brain's public face, which CMake enforces when they compile.

Prints each broken rule with the including file and the include, and exits
1 when there is one; exits 0 and prints nothing for a sound house.

  brain_layers.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# Lowest first. A room not listed here is itself an error: a new room must
# say where it stands.
ROOMS = ["util", "text", "records", "files", "history", "theories", "rules", "check", "",
         "operations", "evaluation"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def room_of(relative):
    parts = relative.split("/")
    return parts[0] if len(parts) > 1 else ""


def main():
    brain = pathlib.Path(sys.argv[1]) / "src" / "brain"
    files = sorted(p for p in brain.rglob("*")
                   if p.suffix in (".h", ".cpp") and p.is_file())
    problems = []
    graph = {}
    for path in files:
        relative = path.relative_to(brain).as_posix()
        room = room_of(relative)
        if room not in ROOMS:
            problems.append(f"{relative}: room '{room}' has no place in the layers")
            continue
        unit = relative.rsplit(".", 1)[0]
        graph.setdefault(unit, [])
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if not (brain / target).is_file():
                problems.append(f"{relative}: includes \"{target}\", which is "
                                "not written from the brain's root")
                continue
            target_room = room_of(target)
            if target_room not in ROOMS:
                continue  # reported for the file itself
            if ROOMS.index(target_room) > ROOMS.index(room):
                problems.append(
                    f"{relative}: includes \"{target}\", a room above "
                    f"('{target_room or 'the facade'}' over "
                    f"'{room or 'the facade'}')")
            target_unit = target.rsplit(".", 1)[0]
            if target_unit != unit:
                graph[unit].append(target_unit)

    # A cycle among files: depth-first search with colours.
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                loop = trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
                problems.append("include cycle: " + " -> ".join(loop))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in graph:
        if node not in state:
            visit(node, [node])

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
