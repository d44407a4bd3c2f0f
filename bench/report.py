"""Prints the start-up benchmark's table and checks runner against its targets.

Usage: report.py WORK_DIR GROUP... (the groups in the order run.sh timed them)
"""

import json
import statistics
import sys
from pathlib import Path

work = Path(sys.argv[1])
groups = sys.argv[2:]

times = {}  # (group, name) -> every measured wall time, all passes pooled
cpu = {}  # (group, name) -> mean user + system time of each pass
for path in sorted((work / "times").glob("*.json")):
    group = groups[int(path.name.split(".")[0])]
    for result in json.loads(path.read_text())["results"]:
        times.setdefault((group, result["command"]), []).extend(result["times"])
        cpu.setdefault((group, result["command"]), []).append(result["user"] + result["system"])

measures = {}  # (group, name) -> (instructions, peak KiB, size bytes)
order = []
for line in (work / "measures.tsv").read_text().splitlines():
    group, name, instructions, peak, size = line.split("\t")
    measures[(group, name)] = (int(instructions), int(peak or 0), int(size))
    order.append((group, name))

median_ms = {key: statistics.median(values) * 1e3 for key, values in times.items()}
cpu_ms = {key: statistics.mean(values) * 1e3 for key, values in cpu.items()}

print()
print(f"{'group':<27} {'command':<23} {'median ms':>9} {'xC':>5} {'cpu ms':>6} "
      f"{'instructions':>12} {'xC':>6} {'peak KiB':>8} {'size KiB':>8}")
current = None
for group, name in order:
    if group != current:
        print()
        current = group
    base = (group, "C static")
    ms = median_ms.get((group, name), float("nan"))
    instructions, peak, size = measures[(group, name)]
    base_instructions = measures[base][0] or 1
    print(f"{group:<27} {name:<23} {ms:9.3f} {ms / median_ms[base]:5.2f} "
          f"{cpu_ms.get((group, name), float('nan')):6.3f} "
          f"{instructions:12,d} {instructions / base_instructions:6.2f} {peak:8d} "
          f"{size / 1024:8.0f}")
print()
print("median ms: wall time from start to exit; cpu ms: mean user + system time.")
print("xC: ratio to the static C program writing the same bytes in the same group.")
print("* linked for comparison only; not the shipped build.")
print(f"Passes pooled: {len({p.name.split('.')[1] for p in (work / 'times').glob('*.json')})}, "
      f"timed runs per command: {len(next(iter(times.values())))}.")

# ---------------------------------------------------------------- targets
frameworks = ["gtest", "catch2", "doctest"]
checks = []
for mode in ["run", "list", "help"]:
    fastest = min(median_ms[(mode, f)] for f in frameworks)
    fastest_static = min(median_ms[(mode, f + " static")] for f in frameworks)
    for group in [mode, mode + " TERM=xterm"]:
        ms = median_ms[(group, "runner")]
        base_ms = median_ms[(group, "C static")]
        instructions, peak, _ = measures[(group, "runner")]
        base_instructions, base_peak, _ = measures[(group, "C static")]
        checks += [
            (group, "wall <= 1.2 x C static", f"{ms / base_ms:.2f}x", ms <= 1.2 * base_ms),
            (group, "instructions < 2 x C static", f"{instructions / base_instructions:.2f}x",
             instructions < 2 * base_instructions),
            (group, "wall <= 0.5 x fastest framework", f"{ms / fastest:.2f}x",
             ms <= 0.5 * fastest),
            (group, "wall <= fastest static framework", f"{ms / fastest_static:.2f}x",
             ms <= fastest_static),
            (group, "peak <= C static + 1024 KiB", f"+{peak - base_peak} KiB",
             peak <= base_peak + 1024),
        ]

print()
print(f"{'group':<17} {'target':<34} {'measured':>10}  verdict")
for group, target, measured, met in checks:
    print(f"{group:<17} {target:<34} {measured:>10}  {'met' if met else 'NOT MET'}")
print()
print(f"{sum(met for *_, met in checks)} of {len(checks)} targets met.")
