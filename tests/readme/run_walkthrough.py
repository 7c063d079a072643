#!/usr/bin/env python3
"""Runs every `console` block of the README and compares what it prints.

A reader follows the README's walk-through by typing its commands; this
test types them for them, in a fresh home directory, and fails when a
command prints anything other than what the README shows. So the README
cannot drift from the program.

What counts:
  - Only fenced blocks marked ```console are run; ```sh blocks (starting
    the window, running the test suite) are not.
  - A line starting with "$ " is a command. The lines after it, up to the
    next command or the end of the block, are its expected output
    (standard output and standard error together). Every command must end
    with exit status 0.
  - All blocks run in one shell, in order, so `cd` and `export` carry over
    from block to block as they would for a reader.
  - `/path/to/orvanel/build/tools` stands for the directory that holds the
    orvanel-cli under test, `/path/to/orvanel` for the source tree, and
    `/home/you` for the home directory the test makes.
  - A `chat` command is followed by the terminal transcript a reader sees:
    the prompt lines ("> ...", "rate it [...]: ...", "alternate (...): ...")
    give its input, the banner line is only shown on a terminal, and the
    remaining lines are its output.

Usage: run_walkthrough.py README TOOLS_DIR SOURCE_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

CHAT_PROMPTS = ("> ", "rate it [b/p/N/f/g, s skips]: ",
                "alternate (Enter for none): ")
CHAT_BANNER = "Orvanel chat, with the brain in "
END_MARK = "@@orvanel-walkthrough-end@@"


class Step:
    """One command of the README, its input and the output it shows."""

    def __init__(self, line_number, command):
        self.line_number = line_number
        self.command = command
        self.shown = []  # the lines the README shows after the command

    def is_chat(self):
        return re.search(r"\borvanel-cli\b.*\bchat\s*$", self.command)

    def stdin_and_expected_output(self):
        """Splits a chat transcript into what was typed and what was shown."""
        if not self.is_chat():
            return None, self.shown
        typed, printed = [], []
        for line in self.shown:
            if line.startswith(CHAT_BANNER):
                continue  # printed on a terminal only
            prompt = next((p for p in CHAT_PROMPTS
                           if line.startswith(p) or line == p.rstrip()), None)
            if prompt is None:
                printed.append(line)
            else:
                typed.append(line[len(prompt):])
        return typed, printed


def read_steps(readme_path):
    steps = []
    in_console = False
    with open(readme_path, encoding="utf-8") as readme:
        for number, raw in enumerate(readme, start=1):
            line = raw.rstrip("\n")
            if line.startswith("```"):
                in_console = not in_console and line.strip() == "```console"
                continue
            if not in_console:
                continue
            if line.startswith("$ "):
                steps.append(Step(number, line[2:]))
            elif steps:
                steps[-1].shown.append(line.rstrip())
    return steps


def make_script(steps, stand_ins):
    """One bash script that runs every step and marks where each ends."""
    lines = ["set +e"]
    for index, step in enumerate(steps):
        command = step.command
        for shown, real in stand_ins:
            command = command.replace(shown, real)
        typed, _ = step.stdin_and_expected_output()
        if typed is None:
            lines.append(f"{command} </dev/null 2>&1")
        else:
            lines.append(f"{command} 2>&1 <<'@@chat-input@@'")
            lines.extend(typed)
            lines.append("@@chat-input@@")
        lines.append(f'echo "{END_MARK} {index} $?"')
    return "\n".join(lines) + "\n"


def main():
    readme, tools_dir, source_dir = sys.argv[1:4]
    steps = read_steps(readme)
    if not steps:
        print(f"{readme}: no ```console block found")
        return 1

    scratch = tempfile.mkdtemp(prefix="orvanel-readme-")
    try:
        home = os.path.join(scratch, "home")
        os.mkdir(home)
        stand_ins = [("/path/to/orvanel/build/tools", tools_dir),
                     ("/path/to/orvanel", source_dir), ("/home/you", home)]
        env = {
            "HOME": home,
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "TMPDIR": scratch,
        }
        result = subprocess.run(["bash", "--norc", "--noprofile"],
                                input=make_script(steps, stand_ins),
                                capture_output=True, text=True, cwd=home,
                                env=env, timeout=600)
        output = result.stdout.replace(home, "/home/you")
        return compare(steps, output, readme)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def compare(steps, output, readme):
    failures = 0
    pieces = re.split(rf"^{END_MARK} (\d+) (\d+)$\n?", output, flags=re.M)
    # pieces: [out0, index0, status0, out1, index1, status1, ..., rest]
    finished = {}
    for at in range(0, len(pieces) - 1, 3):
        finished[int(pieces[at + 1])] = (pieces[at], int(pieces[at + 2]))
    for index, step in enumerate(steps):
        where = f"{readme}:{step.line_number}: $ {step.command}"
        if index not in finished:
            print(f"{where}\n  did not run to its end")
            failures += 1
            continue
        text, status = finished[index]
        got = [line.rstrip() for line in text.splitlines()]
        _, expected = step.stdin_and_expected_output()
        if status != 0:
            print(f"{where}\n  exit status {status}")
            failures += 1
        if got != expected:
            print(f"{where}\n  the README shows:")
            print("".join(f"    | {line}\n" for line in expected), end="")
            print("  but it printed:")
            print("".join(f"    | {line}\n" for line in got), end="")
            failures += 1
    print(f"{len(steps)} README commands run, {failures} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
