"""Prints bench/isolation_run.sh's tables and checks the isolation targets.

Usage: isolation_report.py OUT_DIR PROCESSORS LOAD_BEFORE LOAD_AFTER STARTS GROUP...
(the groups in the order isolation_run.sh timed them)
"""

import json
import statistics
import sys
from pathlib import Path

out = Path(sys.argv[1])
processors, load_before, load_after = sys.argv[2:5]
starts = int(sys.argv[5])
groups = sys.argv[6:]
TESTS = 10_000

times = {}  # name -> every measured wall time (s)
cpu = {}  # name -> user + system (s) of each pass, children included
order = []
for path in sorted(out.glob("times/*.json"), key=lambda p: [int(x) for x in p.name.split(".")[:2]]):
    for result in json.loads(path.read_text())["results"]:
        name = result["command"]
        if name not in times:
            order.append((groups[int(path.name.split(".")[0])], name))
        times.setdefault(name, []).extend(result["times"])
        cpu.setdefault(name, []).append(result["user"] + result["system"])
order.sort(key=lambda item: groups.index(item[0]))
ms = {name: statistics.median(values) * 1e3 for name, values in times.items()}
fastest = {name: min(values) * 1e3 for name, values in times.items()}
cpu_ms = {name: statistics.mean(values) * 1e3 for name, values in cpu.items()}

FRAMEWORKS = ["gtest", "catch2", "doctest"]
best = min(FRAMEWORKS, key=lambda name: ms[name])

print()
print(f"{'group':<10} {'command':<40} {'median ms':>10} {'fastest':>9} {'cpu ms':>9} {'runs':>5}")
current = None
for group, name in order:
    if group != current:
        print()
        current = group
    print(f"{group:<10} {name:<40} {ms[name]:10.1f} {fastest[name]:9.1f} {cpu_ms[name]:9.1f} "
          f"{len(times[name]):5d}")
print()
print("median ms: wall time of the whole run, output to a pipe; fastest: the least disturbed run;")
print("cpu ms: mean user + system, worker and test processes included.")
print(f"Processors: {processors}; load average before {load_before}, after {load_after}.")

# ---------------------------------------------------------------- per-test cost
start = ms["ours, no test selected, in-process"]
start_cpu = cpu_ms["ours, no test selected, in-process"]
rows = []


def per_test(label, name, how, less=0.0, less_cpu=0.0, count=TESTS):
    rows.append((label, how, (ms[name] - less) / count * 1e3, (cpu_ms[name] - less_cpu) / count * 1e3))


per_test("(a) in-process, default threads", "ours -q, in-process", "(run - start) / 10,000", start, start_cpu)
per_test("(a) in-process, 1 thread", "ours -q, in-process, --test-threads 1", "(run - start) / 10,000",
         start, start_cpu)
per_test("(b) worker processes, default threads", "ours -q, isolated", "(run - start) / 10,000", start, start_cpu)
per_test("(b) worker processes, 1 thread", "ours -q, isolated, --test-threads 1", "(run - start) / 10,000",
         start, start_cpu)
for jobs in ["1 at a time", "2 at a time"]:
    per_test(f"(c) a process per test, {jobs}", f"{starts} x ours __TEST_INVOKE, {jobs}",
             f"{starts} starts / {starts}", count=starts)
per_test("    process start floor: /bin/true", f"{starts} x /bin/true, 1 at a time",
         f"{starts} starts / {starts}", count=starts)
per_test("Criterion, default", "criterion (default)", "run / 10,000")
per_test("Criterion, --jobs 1", "criterion --jobs 1", "run / 10,000")
for name in FRAMEWORKS:
    per_test(f"{name} (in-process)", name, "run / 10,000")
print()
print(f"{'mechanism':<42} {'how':<24} {'wall us/test':>12} {'cpu us/test':>12}")
for label, how, wall, used in rows:
    print(f"{label:<42} {how:<24} {wall:12.2f} {used:12.2f}")
invoke = ms["ours, one test by __TEST_INVOKE"]
print()
print(f"The 10,000-test program's start-up, no test selected (paid once by a run, and by every test "
      f"started alone): {start:.2f} ms wall, {start_cpu:.2f} ms cpu; one start running one test (__TEST_INVOKE): {invoke:.2f} ms; "
      f"/bin/true: {ms['/bin/true']:.2f} ms.")

# ---------------------------------------------------------------- targets
checks = []
for suffix, label in [("", "default threads"), (", --test-threads 1", "1 thread")]:
    isolated = ms[f"ours -q, isolated{suffix}"]
    in_process = ms[f"ours -q, in-process{suffix}"]
    checks.append((f"isolated / in-process <= 1.5, {label}",
                   f"{isolated:.1f} / {in_process:.1f} ms = {isolated / in_process:.2f}",
                   isolated / in_process <= 1.5))
    checks.append((f"isolated <= fastest framework ({best}), {label}",
                   f"{isolated:.1f} / {ms[best]:.1f} ms = {isolated / ms[best]:.2f}",
                   isolated <= ms[best]))
for suffix, criterion, label in [("", "criterion (default)", "default threads / jobs"),
                                 (", --test-threads 1", "criterion --jobs 1", "1 thread / --jobs 1")]:
    isolated = ms[f"ours -q, isolated{suffix}"]
    ratio = isolated / ms[criterion]
    checks.append((f"isolated well below Criterion (<= 0.5), {label}",
                   f"{isolated:.1f} / {ms[criterion]:.0f} ms = 1/{1 / ratio:.0f}", ratio <= 0.5))
print()
print(f"{'target':<64} {'measured':<34} verdict")
for label, measured, met in checks:
    print(f"{label:<64} {measured:<34} {'met' if met else 'NOT MET'}")
print()
print(f"{sum(met for *_, met in checks)} of {len(checks)} targets met.")
