#!/usr/bin/env python3
"""Runs Orvanel's benchmarks and prints one table of the figures.

Each benchmark runs as its own process, so that its peak resident memory
is its own (the program reports its VmHWM when it ends), and so that a
benchmark that runs too long can be killed: it is then reported as
"timeout". The data
sets are made first, with orvanel-generate, in the cache the benchmarks
read ($ORVANEL_BENCH_DIR, default /tmp/orvanel-bench), so no timed process
pays for generating. Each figure is shown beside the floor of its data set
(one sequential read of its history and rules files, measured in the same
run) and the ratio of the two. The floor a ratio is taken on is measured
again, as its own process, right before the figure: on a shared machine
the same read takes twice as long at one moment as at another, and a
floor measured minutes earlier would judge the machine, not the code.

Usually started by scripts/bench, which builds the programs first.
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

RULES = 10000  # kBenchRules in bench/bench_data.h
FLOOR = "Floor/SequentialRead/{n}"

MIB = 1024 * 1024


def _within(limit_s=None, floor_ratio=None, rss_mib=None, worst_ms=None,
            growth=None):
    def check(row):
        verdicts = []
        if limit_s is not None:
            verdicts.append(row["seconds"] <= limit_s)
        if growth is not None and row.get("growth") is not None:
            verdicts.append(row["growth"] <= growth)
        if floor_ratio is not None and row.get("ratio") is not None:
            verdicts.append(row["ratio"] <= floor_ratio)
        if rss_mib is not None and row.get("rss") is not None:
            verdicts.append(row["rss"] <= rss_mib * MIB)
        if worst_ms is not None and row.get("worst_ms") is not None:
            verdicts.append(row["worst_ms"] <= worst_ms)
        return all(verdicts) if verdicts else None
    return check


# The targets the figures are held to, checked where the table can tell:
# (name pattern, text, check(row) -> True, False or None).
TARGETS = [
    (r"^BestResponse/Brain/100000$", "<= 2x floor, <= 50 ms",
     _within(limit_s=0.050, floor_ratio=2)),
    (r"^BestResponse/Brain/1000000$", "<= 2.5x floor, <= 64 MiB",
     _within(floor_ratio=2.5, rss_mib=64)),
    (r"^Think/Brain/10000$", "<= 1 s", _within(limit_s=1)),
    (r"^Think/Brain/100000$", "<= 1 s, <= 128 MiB",
     _within(limit_s=1, rss_mib=128)),
    (r"^Think/Brain/1000000$", "<= 20 s, <= 10x 100k, <= 256 MiB",
     _within(limit_s=20, growth=10, rss_mib=256)),
    (r"^StopLatency/", "worst <= 50 ms", _within(worst_ms=50)),
    (r"^TextToSentence/", "<= 20 us", _within(limit_s=20e-6)),
    (r"^Replay/StarterLessons$", "<= 1 s", _within(limit_s=1)),
    (r"^Replay/History/10000(/|$)", "<= 30 s, <= 64 MiB",
     _within(limit_s=30, rss_mib=64)),
]

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True, help="orvanel-bench program")
    parser.add_argument("--generate", required=True,
                        help="orvanel-generate program")
    parser.add_argument("--out", required=True,
                        help="directory for the JSON and log of each run")
    parser.add_argument("--quick", action="store_true",
                        help="skip N = 1,000,000 and Think at N = 100,000")
    parser.add_argument("--filter", default="",
                        help="run only benchmarks whose name matches")
    parser.add_argument("--timeout", type=float, default=600,
                        help="seconds one benchmark may take (default 600)")
    parser.add_argument("--repetitions", type=int, default=0,
                        help="repetitions per benchmark (default 5, quick 3)")
    parser.add_argument("--seed", type=int,
                        default=int(os.environ.get("ORVANEL_BENCH_SEED", "1")))
    return parser.parse_args()


def size_of(name):
    """The history size a benchmark reads: the first number in its name."""
    if name.startswith("TextToSentence/"):
        return 1000  # it only needs a full dictionary
    match = re.search(r"/(\d+)(/|$)", name)
    return int(match.group(1)) if match else None


def has_floor(name):
    """True for the figures that scan a data set's files."""
    return name.startswith(("BestResponse/", "Consider/", "Think/"))


def wanted(name, args):
    if args.filter and not re.search(args.filter, name):
        return False
    if args.quick:
        if size_of(name) == 1000000 or name == "Think/Brain/100000":
            return False
    return True


def repetitions_for(name, args):
    base = args.repetitions or (3 if args.quick else 5)
    slow = name.startswith("StopLatency/") or (
        name.startswith("Think/") and size_of(name) >= 100000)
    if slow:
        return 1 if args.quick else min(base, 3)
    return base


def run_child(command, env, log_path, timeout):
    """Runs `command` with its output in `log_path`; returns its exit status
    (None when killed at the timeout) and the seconds it took."""
    start = time.monotonic()
    with open(log_path, "wb") as log:
        child = subprocess.Popen(command, env=env, stdout=log,
                                 stderr=subprocess.STDOUT,
                                 start_new_session=True)
        try:
            status = child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)  # its own process group
            child.wait()
            status = None
    return status, time.monotonic() - start


def peak_memory(log_path):
    """The peak resident bytes the benchmark program reported, or None."""
    with open(log_path, errors="replace") as log:
        match = re.search(r"^peak resident memory: (\d+) kB", log.read(),
                          re.MULTILINE)
    return int(match.group(1)) * 1024 if match else None


def read_result(json_path):
    """Returns the row of the one benchmark in a JSON file: the median of
    its repetitions (or its one run) in seconds, and its counters."""
    with open(json_path) as f:
        runs = json.load(f).get("benchmarks", [])
    if not runs:
        return {"status": "no result"}
    for run in runs:
        if run.get("error_occurred"):
            return {"status": "error: " + run.get("error_message", "")}
    medians = [b for b in runs if b.get("aggregate_name") == "median"]
    iterations = [b for b in runs if b.get("run_type") != "aggregate"]
    chosen = medians[0] if medians else iterations[0]
    row = {
        "status": "ok",
        "seconds": chosen["real_time"] * UNIT_SECONDS[chosen["time_unit"]],
    }
    worst = [b["worst_ms"] for b in iterations if "worst_ms" in b]
    if worst:
        row["worst_ms"] = max(worst)
    for counter in ("rules_appended", "answered", "in_phase"):
        if counter in chosen:
            row[counter] = chosen[counter]
    return row


def format_seconds(seconds):
    if seconds is None:
        return "-"
    if seconds >= 1:
        return f"{seconds:.2f} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.2f} ms"
    return f"{seconds * 1e6:.2f} us"


def format_bytes(size):
    return "-" if size is None else f"{size / MIB:.1f} MiB"


def notes_of(row):
    notes = []
    if "worst_ms" in row:
        notes.append(f"worst {row['worst_ms']:.2f} ms")
    if "in_phase" in row:
        notes.append(f"{row['in_phase']:.0%} of stops in that phase")
    if "rules_appended" in row:
        notes.append(f"{int(row['rules_appended'])} rules mined")
    if "answered" in row:
        notes.append(f"answered {row['answered']:.0%}")
    return ", ".join(notes)


def format_table(rows):
    header = ["benchmark", "median", "growth", "floor", "ratio", "peak RSS",
              "target", "", "notes"]
    lines = []
    for row in rows:
        ok = row.get("target_ok")
        lines.append([
            re.sub(r"/iterations:\d+|/manual_time", "", row["name"]),
            format_seconds(row.get("seconds")) if row["status"] == "ok"
            else row["status"],
            f"{row['growth']:.1f}x" if row.get("growth") is not None else "",
            format_seconds(row.get("floor")),
            f"{row['ratio']:.2f}x" if row.get("ratio") is not None else "-",
            format_bytes(row.get("rss")),
            row.get("target", ""),
            "" if ok is None else ("ok" if ok else "MISSED"),
            notes_of(row),
        ])
    widths = [max(len(str(x)) for x in column)
              for column in zip(header, *lines)]
    def show(cells):
        return "  ".join(str(c).ljust(w) for c, w in zip(cells, widths)).rstrip()
    out = [show(header), show(["-" * w for w in widths])]
    out += [show(line) for line in lines]
    return "\n".join(out)


def reproducing_command(args):
    """The scripts/bench command line that runs these benchmarks again."""
    words = ["scripts/bench"]
    if args.quick:
        words.append("--quick")
    if args.filter:
        words += ["--filter", "'" + args.filter + "'"]
    if args.repetitions:
        words += ["--repetitions", str(args.repetitions)]
    if args.seed != 1:
        words += ["--seed", str(args.seed)]
    return " ".join(words)


def main():
    args = parse_args()
    os.makedirs(args.out, exist_ok=True)
    env = dict(os.environ, ORVANEL_BENCH_SEED=str(args.seed))
    root = env.setdefault("ORVANEL_BENCH_DIR", "/tmp/orvanel-bench")
    steps = []

    listed = subprocess.run([args.bench, "--benchmark_list_tests"], env=env,
                            check=True, capture_output=True, text=True)
    names = [n for n in listed.stdout.split() if wanted(n, args)]
    # Floors first, one for each data set a ratio is taken on, whatever the
    # filter says, as rows of their own; each ratio takes the floor measured
    # right before its figure.
    floors = sorted({FLOOR.format(n=size_of(n)) for n in names
                     if has_floor(n)} | {n for n in names
                                         if n.startswith("Floor/")},
                    key=size_of)
    names = floors + [n for n in names if not n.startswith("Floor/")]

    # Scratch copies that killed runs left behind.
    shutil.rmtree(os.path.join(root, "work"), ignore_errors=True)

    for n in sorted({size_of(n) for n in names if size_of(n)}):
        start = time.monotonic()
        made = subprocess.run(
            [args.generate, "--cache", root, "--seed", str(args.seed),
             "--history", str(n), "--rules", str(RULES)],
            check=True, capture_output=True, text=True)
        took = time.monotonic() - start
        steps.append((f"data set N = {n:,}", took))
        print(f"data set {made.stdout.strip()} ready in {took:.2f} s",
              flush=True)

    def measure(name, stem):
        json_path = os.path.join(args.out, stem + ".json")
        log_path = os.path.join(args.out, stem + ".log")
        if os.path.exists(json_path):
            os.remove(json_path)
        reps = repetitions_for(name, args)
        command = [args.bench, f"--benchmark_filter=^{re.escape(name)}(/|$)",
                   f"--benchmark_repetitions={reps}",
                   f"--benchmark_out={json_path}",
                   "--benchmark_out_format=json"]
        status, took = run_child(command, env, log_path, args.timeout)
        steps.append((name, took))
        if status is None:
            row = {"status": "timeout"}
        elif not os.path.exists(json_path):
            row = {"status": f"failed ({status})"}
        else:
            row = read_result(json_path)
            if status != 0 and row["status"] == "ok":
                row["status"] = f"failed ({status})"
        row["name"] = name
        row["rss"] = peak_memory(log_path)
        return row

    rows = {}
    adjacent_floors = {}
    for name in names:
        safe = re.sub(r"[^A-Za-z0-9]+", "_", name)
        if has_floor(name):
            adjacent_floors[name] = measure(FLOOR.format(n=size_of(name)),
                                            safe + "_floor")
        row = measure(name, safe)
        rows[name] = row
        floor = adjacent_floors.get(name, {})
        beside = (f", floor {format_seconds(floor['seconds'])}"
                  if floor.get("status") == "ok" else "")
        print(f"{name}: {row['status']} in {steps[-1][1]:.1f} s "
              f"({format_seconds(row.get('seconds'))}, peak "
              f"{format_bytes(row['rss'])}{beside})", flush=True)

    table_rows = []
    for name in names:
        row = rows[name]
        n = size_of(name)
        # Beside a figure at 1,000,000 records, how many times its figure
        # at 100,000 it took: 10x is linear growth.
        smaller = rows.get(name.replace("/1000000", "/100000", 1))
        if (n == 1000000 and smaller and smaller is not row
                and smaller["status"] == "ok" and row["status"] == "ok"):
            row["growth"] = row["seconds"] / smaller["seconds"]
        floor = adjacent_floors.get(name)
        if floor and floor["status"] == "ok" and row["status"] == "ok":
            row["floor"] = floor["seconds"]
            row["ratio"] = row["seconds"] / floor["seconds"]
        for pattern, text, check in TARGETS:
            if re.search(pattern, name):
                row["target"] = text
                if row["status"] == "ok":
                    row["target_ok"] = check(row)
                elif row["status"] == "timeout":
                    row["target_ok"] = False
        table_rows.append(row)

    table = format_table(table_rows)
    timing = "\n".join(f"  {format_seconds(t):>10}  {what}"
                       for what, t in steps)
    with open(os.path.join(args.out, "table.txt"), "w") as f:
        f.write(reproducing_command(args) + "\n\n")
        f.write(table + "\n")
    print()
    print(table)
    print()
    print("Time per step:")
    print(timing)
    failed = [r for r in table_rows if r["status"] not in ("ok", "timeout")]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
