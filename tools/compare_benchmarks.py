#!/usr/bin/env python3
"""Compares the benchmarks of two runs.

    tools/compare_benchmarks.py BEFORE.json AFTER.json [--fail-on-slower]

Each file is the output of a test program run with `--bench -Z unstable-options
--format json`. For every benchmark in both, prints the median per iteration before and
after, the change, and a verdict: "slower" or "faster" when the medians moved apart by
more than their two spreads (interquartile ranges) together, "same" otherwise.
Benchmarks in only one run are listed as added or removed. With --fail-on-slower, the
exit status is 1 when any benchmark is slower.
"""

import json
import sys


def read_figures(path):
    figures = {}
    with open(path, encoding="utf-8", errors="replace") as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line:
                continue
            try:
                event = json.loads(line)
            except json.JSONDecodeError as error:
                sys.exit(f"{path}:{number}: not a JSON line: {error}")
            if event.get("type") == "bench" and "median" in event:
                figures[event["name"]] = (float(event["median"]), float(event["deviation"]))
    return figures


def nanoseconds(value):
    return f"{value:,.0f}" if value >= 100 else f"{value:.2f}"


def main(arguments):
    fail_on_slower = "--fail-on-slower" in arguments
    paths = [argument for argument in arguments if argument != "--fail-on-slower"]
    if len(paths) != 2:
        sys.exit(__doc__.strip())
    before, after = (read_figures(path) for path in paths)
    rows = []
    slower = False
    for name in sorted(before.keys() | after.keys()):
        if name not in after:
            rows.append((name, nanoseconds(before[name][0]), "-", "-", "removed"))
            continue
        if name not in before:
            rows.append((name, "-", nanoseconds(after[name][0]), "-", "added"))
            continue
        (old, old_spread), (new, new_spread) = before[name], after[name]
        change = "-" if old == 0 else f"{(new - old) / old * 100:+.1f}%"
        verdict = "same"
        if abs(new - old) > old_spread + new_spread:
            verdict = "slower" if new > old else "faster"
            slower = slower or verdict == "slower"
        rows.append((name, nanoseconds(old), nanoseconds(new), change, verdict))
    header = ("benchmark", "before ns/iter", "after ns/iter", "change", "verdict")
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(cell.ljust(width) if i == 0 else cell.rjust(width)
                        for i, (cell, width) in enumerate(zip(row, widths))).rstrip())
    return 1 if fail_on_slower and slower else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
