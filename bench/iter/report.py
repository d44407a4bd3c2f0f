"""Prints bench/bench_run.sh's table and checks its targets.

Usage: report.py OUT_DIR PROCESSORS LOAD_BEFORE LOAD_AFTER NAME...
"""

import json
import statistics
import sys
from pathlib import Path

out = Path(sys.argv[1])
processors, load_before, load_after = sys.argv[2:5]
names = sys.argv[5:]
UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def ours(path: Path) -> float:
    for line in path.read_text().splitlines():
        event = json.loads(line)
        if event.get("type") == "bench" and event.get("event") == "ok":
            return float(event["median"])
    raise SystemExit(f"{path}: no bench result")


def theirs(path: Path) -> float:
    for result in json.loads(path.read_text())["benchmarks"]:
        if result.get("aggregate_name") == "median":
            return float(result["real_time"]) * UNITS[result["time_unit"]]
    raise SystemExit(f"{path}: no median")


figures = {}  # (harness, name) -> ns per iteration, one per turn
for path in sorted(out.glob("*.json")):
    _, harness, name, _ = path.name.split(".")
    read = ours if harness == "ours" else theirs
    figures.setdefault((harness, name), []).append(read(path))
durations = {}  # (harness, name) -> wall seconds of the whole run, one per turn
for line in (out / "durations.txt").read_text().splitlines():
    _, harness, name, nanoseconds = line.split()
    durations.setdefault((harness, name), []).append(int(nanoseconds) / 1e9)
turns = len(figures[("ours", names[0])])


def median(values):
    return statistics.median(values)


def shown(ns: float) -> str:
    """Three significant digits at least: an empty loop's figure is far below 1 ns."""
    return f"{ns:.3f}" if ns >= 0.01 else f"{ns:.2e}"


print()
print(f"{'benchmark':<12} {'ours ns':>9} {'range':>17} {'Google ns':>10} {'range':>17} "
      f"{'ours/Google':>11} {'ours run s':>10} {'Google run s':>12}")
for name in names:
    mine, other = figures[("ours", name)], figures[("theirs", name)]
    print(f"{name:<12} {shown(median(mine)):>9} {shown(min(mine)):>8}-{shown(max(mine)):<8} "
          f"{shown(median(other)):>10} {shown(min(other)):>8}-{shown(max(other)):<8} "
          f"{median(mine) / median(other):11.3g} "
          f"{median(durations[('ours', name)]):10.2f} {median(durations[('theirs', name)]):12.2f}")
print()
print("ns: nanoseconds per iteration, median over the turns (range: lowest to highest turn);")
print("ours: the reported median of its samples; Google: the median real_time of 50 repetitions")
print("of --benchmark_min_time=0.005. run s: wall time of the whole program run")
print("for that one benchmark, start and exit included.")
print(f"Turns: {turns}; processors: {processors}; load average before {load_before}, after {load_after}.")

sums = median(figures[("ours", "sum_1000")]) / median(figures[("theirs", "sum_1000")])
per_turn = [a / b for a, b in zip(figures[("ours", "sum_1000")], figures[("theirs", "sum_1000")])]
longest = max(max(durations[("ours", name)]) for name in names)
checks = []
for name, label in [("empty", "empty body"), ("empty_value", "body returning a constant")]:
    figure = median(figures[("ours", name)])
    checks.append((f"{label} < 2 ns per iteration",
                   f"{shown(figure)} ns (worst turn {shown(max(figures[('ours', name)]))})", figure < 2))
checks += [
    ("sum of 1,000 agrees with Google Benchmark within 10 %",
     f"ratio {sums:.3f} (turns {min(per_turn):.3f} to {max(per_turn):.3f})", abs(sums - 1) <= 0.10),
    ("our --bench run per benchmark (budget ~50 x 5 ms, cap 3 s)", f"longest {longest:.2f} s", None),
]
print()
print(f"{'target':<58} {'measured':<38} verdict")
for label, measured, met in checks:
    verdict = "information" if met is None else "met" if met else "NOT MET"
    print(f"{label:<58} {measured:<38} {verdict}")
