"""Prints the whole-run benchmark's table and checks the targets.

Usage: report.py WORK_DIR PROCESSORS LOAD_BEFORE LOAD_AFTER GROUP...
(the groups in the order tests_run.sh timed them)
"""

import json
import statistics
import sys
from pathlib import Path

work = Path(sys.argv[1])
processors, load_before, load_after = sys.argv[2:5]
groups = sys.argv[5:]

times = {}  # (group, name) -> every measured wall time, all passes pooled
cpu = {}  # (group, name) -> user + system time of each pass
for path in sorted((work / "times").glob("*.json")):
    group = groups[int(path.name.split(".")[0])]
    for result in json.loads(path.read_text())["results"]:
        times.setdefault((group, result["command"]), []).extend(result["times"])
        cpu.setdefault((group, result["command"]), []).append(result["user"] + result["system"])
median_ms = {key: statistics.median(values) * 1e3 for key, values in times.items()}
cpu_ms = {key: statistics.mean(values) * 1e3 for key, values in cpu.items()}

measures = {}  # (group, name) -> (instructions, peak KiB)
order = []
for line in (work / "measures.tsv").read_text().splitlines():
    group, name, instructions, peak = line.split("\t")
    measures[(group, name)] = (int(instructions or 0), int(peak or 0))
    order.append((group, name))

memory = {}  # (mode, tests, bytes per test, --show-output) -> peak KiB
for line in (work / "memory.tsv").read_text().splitlines():
    mode, tests, size, show, peak = line.split("\t")
    memory[(mode, int(tests), int(size), show == "yes")] = int(peak)
MODES = ["isolated", "in-process"]


def is_framework(name: str) -> bool:
    return not name.startswith("ours")


def reference(group: str, name: str) -> float:
    """The fastest framework's median in the group; for compute, one thread of the same mode."""
    if group == "compute":
        mode = "isolated" if "isolated" in name else "in-process"
        return median_ms[(group, f"ours, {mode}, --test-threads 1")]
    return min(ms for (g, n), ms in median_ms.items() if g == group and is_framework(n))


print()
print(f"{'group':<8} {'command':<40} {'median ms':>9} {'ratio':>6} {'cpu ms':>8} {'cpus':>5} "
      f"{'instructions':>14} {'peak KiB':>8}")
current = None
for group, name in order:
    if group != current:
        print()
        current = group
    ms = median_ms[(group, name)]
    instructions, peak = measures[(group, name)]
    shown = f"{instructions:14,d}" if instructions else f"{'-':>14}"
    peak_shown = f"{peak:8d}" if peak else f"{'-':>8}"
    print(f"{group:<8} {name:<40} {ms:9.1f} {ms / reference(group, name):6.2f} "
          f"{cpu_ms[(group, name)]:8.1f} {cpu_ms[(group, name)] / ms:5.2f} {shown} {peak_shown}")
print()
print("median ms: wall time of the whole run, output to a pipe; cpu ms: mean user + system;")
print("cpus: cpu ms / median ms, the processors a run kept busy.")
print("ratio: to the fastest framework in the group (compute: to --test-threads 1, same mode).")
print("isolated: worker processes (the default); in-process: -Z unstable-options")
print("--force-run-in-process. Instructions: callgrind follows one process, so isolated runs")
print("have none; peak KiB of an isolated run is its largest process, not the sum.")
print(f"Timed runs per command: {len(times[order[0]])} (compute: "
      f"{len(times[('compute', 'ours, isolated, --test-threads 1')])}); processors: {processors}; "
      f"load average before {load_before}, after {load_after}.")

print()
print("Peak memory (KiB) of passing tests that print, pretty format, output to a pipe:")
print(f"{'mode':<11} {'tests':>6} {'bytes per test':>14} {'without --show-output':>22} "
      f"{'with --show-output':>19}")
for mode in MODES:
    for tests, size in sorted({(t, s) for m, t, s, _ in memory if m == mode}):
        print(f"{mode:<11} {tests:6d} {size:14d} {memory[(mode, tests, size, False)]:22d} "
              f"{memory[(mode, tests, size, True)]:19d}")

# ---------------------------------------------------------------- targets
frameworks = {g: min((ms, name) for (gg, name), ms in median_ms.items() if gg == g and is_framework(name))
              for g in ["default", "junit"]}
checks = []
for mode in MODES:
    for group, name, label in [
        ("default", f"ours -q, {mode}", f"-q {mode} <= fastest framework, default mode"),
        ("default", f"ours -q, {mode}, --test-threads 1", f"-q {mode}, 1 thread <= fastest"),
        ("junit", f"ours junit, {mode}", f"junit {mode} <= fastest JUnit reporter"),
        ("junit", f"ours junit, {mode}, --test-threads 1", f"junit {mode}, 1 thread <= fastest"),
    ]:
        ms = median_ms[(group, name)]
        best_ms, best = frameworks[group]
        checks.append((label, f"{ms:.1f} vs {best_ms:.1f} ms ({best}): {ms / best_ms:.2f}x", ms <= best_ms))

printed = 2000 * 10240 // 1024
for mode in MODES:
    growth = memory[(mode, 2000, 10240, False)] - memory[(mode, 2000, 0, False)]
    checks.append((f"{mode}: peak growth, {printed} KiB passing output <= 1024",
                   f"{growth:+d} KiB", growth <= 1024))
    kept = memory[(mode, 2000, 10240, True)] - memory[(mode, 2000, 0, True)]
    checks.append((f"{mode}: the same with --show-output (kept, by request)", f"{kept:+d} KiB", None))

pair = median_ms[("compute", "two processes, 1 thread each")]
ceiling = 2 * median_ms[("compute", "ours, in-process, --test-threads 1")] / pair
for mode in MODES:
    one = median_ms[("compute", f"ours, {mode}, --test-threads 1")]
    two = median_ms[("compute", f"ours, {mode}, --test-threads 2")]
    # Two processes that share nothing are the most two threads can get from the machine
    # during this run; below 1.8 the target cannot be met by any harness, so it is not judged.
    checks.append((f"1,000 x 1 ms, {mode}: threads 1 / threads 2 >= 1.8",
                   f"{one:.0f} / {two:.0f} ms = {one / two:.2f}x",
                   one / two >= 1.8 or (None if ceiling < 1.8 else False)))
    # The least disturbed runs, for a machine that other work keeps busy.
    one_best = min(times[("compute", f"ours, {mode}, --test-threads 1")]) * 1e3
    two_best = min(times[("compute", f"ours, {mode}, --test-threads 2")]) * 1e3
    checks.append(("  threads 1 / threads 2, fastest runs",
                   f"{one_best:.0f} / {two_best:.0f} ms = {one_best / two_best:.2f}x", None))
in_one = median_ms[("compute", "ours, in-process, --test-threads 1")]
checks.append(("  the machine's ceiling: 2 x threads 1 / two processes",
               f"{2 * in_one:.0f} / {pair:.0f} ms = {ceiling:.2f}x", None))

print()
print(f"{'target':<58} {'measured':<44} verdict")
for label, measured, met in checks:
    if met is None:
        verdict = "not judged: machine busy" if label.startswith("1,000") else "information"
    else:
        verdict = "met" if met else "NOT MET"
    print(f"{label:<58} {measured:<44} {verdict}")
judged = [met for *_, met in checks if met is not None]
print()
print(f"{sum(judged)} of {len(judged)} targets met.")
