#!/usr/bin/env python3
"""Compile cost and start-up of test programs: ours against doctest and GoogleTest.

Run by bench/compile_run.sh, which builds the library and passes its archives:

    measure.py WORK SOURCE_ROOT ARCHIVE_OR_FLAG...

Compiler time is user CPU seconds of the compiler process (getrusage of the finished
child), so other load on the machine inflates it less than wall time.
"""

import os
import resource
import statistics
import subprocess
import sys
import time
from pathlib import Path

work = Path(sys.argv[1])
root = Path(sys.argv[2])
libraries = sys.argv[3:]

CXX = os.environ.get("CXX", "g++")
STANDARDS = ["c++17", "c++23"]
INCLUDE_RUNS = int(os.environ.get("BENCH_INCLUDE_RUNS", "7"))
FILES = 10
TESTS_PER_FILE = int(os.environ.get("BENCH_TESTS_PER_FILE", "1000"))
PAIRS = int(os.environ.get("BENCH_PAIRS", "30"))
FRAMEWORKS = ["ours", "doctest", "gtest"]
HEADERS = {
    "ours": "#include <runner/test.h>\n",
    "doctest": "#include <doctest/doctest.h>\n",
    "gtest": "#include <gtest/gtest.h>\n",
}


def trivial_test(framework: str, group: int, test: int) -> str:
    # The same body as the whole-run benchmark's tests (bench/tests/generate.py).
    body = f"const int value = {test}; "
    if framework == "gtest":
        return f"TEST(group_{group}, test_{test}) {{ {body}EXPECT_EQ(value + 1, {test + 1}); }}\n"
    macro = "TEST_CASE" if framework == "doctest" else "TEST"
    return f'{macro}("group_{group}::test_{test}") {{ {body}CHECK(value + 1 == {test + 1}); }}\n'


def source(framework: str, group: int, tests: int) -> str:
    return HEADERS[framework] + "\n" + "".join(trivial_test(framework, group, t) for t in range(tests))


def write(path: Path, text: str) -> Path:
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    return path


def cpu_seconds(command: list[str]) -> float:
    """User CPU seconds of `command`, which must succeed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}\n{result.stderr[-2000:]}")
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before


def compile_command(path: Path, standard: str, output: str = "/dev/null") -> list[str]:
    return [CXX, f"-std={standard}", "-O2", f"-I{root}/include", "-c", str(path), "-o", output]


src = work / "src"
empty = write(src / "empty.cc", "")
headers = {f: write(src / f"include_{f}.cc", HEADERS[f]) for f in FRAMEWORKS}
one_test = {f: write(src / f"one_{f}.cc", source(f, 0, 1)) for f in FRAMEWORKS}
four_tests = {f: write(src / f"four_{f}.cc", source(f, 0, 4)) for f in FRAMEWORKS}
many = {f: [write(src / f / f"tests_{i}.cc", source(f, i, TESTS_PER_FILE)) for i in range(FILES)]
        for f in FRAMEWORKS}
doctest_main = write(src / "doctest_main.cc", "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n")

# ------------------------------------------------------------------ figures
def median(values: list[float]) -> float:
    return statistics.median(values)


# ------------------------------------------------------------------ the include
# Rounds go through every file in turn, so load from elsewhere falls on all alike.
print(f"== include cost: {INCLUDE_RUNS} rounds", file=sys.stderr)
include_times: dict[tuple[str, str], list[float]] = {}
for _ in range(INCLUDE_RUNS):
    for standard in STANDARDS:
        for name, path in [("empty file", empty)] + [(f"{f} header", headers[f]) for f in FRAMEWORKS] + \
                [(f"{f} header + 1 test", one_test[f]) for f in FRAMEWORKS]:
            include_times.setdefault((standard, name), []).append(cpu_seconds(compile_command(path, standard)))

print("Compiler time, user CPU seconds at -O2, median of", INCLUDE_RUNS, "rounds:\n")
print("| file | " + " | ".join(STANDARDS) + " |")
print("|---|" + "---:|" * len(STANDARDS))
names = sorted({name for _, name in include_times}, key=lambda n: (n != "empty file", n))
for name in names:
    print(f"| {name} | " + " | ".join(f"{median(include_times[(s, name)]):.3f}" for s in STANDARDS) + " |")

sys.stdout.flush()

# ------------------------------------------------------------------ programs
bin_dir = work / "bin"
bin_dir.mkdir(parents=True, exist_ok=True)
extra_sources = {"ours": [], "doctest": [str(doctest_main)], "gtest": []}
link_flags = {"ours": libraries, "doctest": [], "gtest": ["-lgtest_main", "-lgtest"]}


def build(framework: str, name: str, inputs: list[str]) -> Path:
    program = bin_dir / f"{framework}_{name}"
    cpu_seconds([CXX, "-std=c++17", "-O2", f"-I{root}/include", *inputs, *extra_sources[framework], "-o",
                 str(program), *link_flags[framework], "-pthread"])
    return program


home = os.environ.get("HOME", "/root")
clean_env = {"PATH": "/usr/bin:/bin", "HOME": home}


def wall(command: list[str]) -> float:
    start = time.perf_counter()
    result = subprocess.run(command, env=clean_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(command)}")
    return elapsed


def paired(ours: list[str], theirs: list[str]) -> tuple[float, float, float]:
    """Medians of ours' and their wall times and of the ratio, run by run in turn."""
    for _ in range(3):
        wall(ours), wall(theirs)
    a, b = [], []
    for _ in range(PAIRS):
        a.append(wall(ours))
        b.append(wall(theirs))
    return statistics.median(a), statistics.median(b), statistics.median(x / y for x, y in zip(a, b))


print(f"== start-up: {PAIRS} pairs each", file=sys.stderr)
four = {f: build(f, "four", [str(four_tests[f])]) for f in ["ours", "gtest"]}
startup = [("four tests, whole run", paired([str(four["ours"])], [str(four["gtest"])]))]
print(f"\nStart-up against GoogleTest, wall time, {PAIRS} paired runs (median):\n")
print("| program | ours ms | GoogleTest ms | ours / GoogleTest |")
print("|---|---:|---:|---:|")
for name, (a, b, ratio) in startup:
    print(f"| {name} | {a * 1000:.2f} | {b * 1000:.2f} | {ratio:.2f} |", flush=True)

# ------------------------------------------------------------------ 10,000 tests
print(f"== {FILES} files of {TESTS_PER_FILE} tests per framework, once each (C++17)", file=sys.stderr)
objects: dict[str, list[str]] = {}
many_times: dict[str, list[float]] = {}
for index in range(FILES):
    for f in FRAMEWORKS:
        obj = str(work / "obj" / f / f"tests_{index}.o")
        Path(obj).parent.mkdir(parents=True, exist_ok=True)
        many_times.setdefault(f, []).append(cpu_seconds(compile_command(many[f][index], "c++17", obj)))
        objects.setdefault(f, []).append(obj)

print(f"\n{FILES} files of {TESTS_PER_FILE} tests each, C++17, -O2, each compiled once:\n")
print("| framework | all 10 files, s | per 1,000 tests beyond the header, s |")
print("|---|---:|---:|")
for f in FRAMEWORKS:
    header = median(include_times[("c++17", f"{f} header")])
    total = sum(many_times[f])
    print(f"| {f} | {total:.2f} | {(total - FILES * header) / (FILES * TESTS_PER_FILE / 1000):.2f} |")

sys.stdout.flush()

large = {f: build(f, "10000", objects[f]) for f in ["ours", "gtest"]}
startup = [("10,000 tests, one by name",
            paired([str(large["ours"]), "--exact", "group_0::test_0"],
                   [str(large["gtest"]), "--gtest_filter=group_0.test_0"]))]
print(f"\nStart-up against GoogleTest, wall time, {PAIRS} paired runs (median):\n")
print("| program | ours ms | GoogleTest ms | ours / GoogleTest |")
print("|---|---:|---:|---:|")
for name, (a, b, ratio) in startup:
    print(f"| {name} | {a * 1000:.2f} | {b * 1000:.2f} | {ratio:.2f} |", flush=True)
