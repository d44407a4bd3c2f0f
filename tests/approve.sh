#!/usr/bin/env bash
# Rewrites every golden file from what the built programs print now, after an intended
# change to an output. Review the result with `git diff tests/` before committing.
#
#   tests/approve.sh [ctest -R pattern]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default >/dev/null
RUNNER_APPROVE=1 ctest --test-dir build/default -R "${1:-Golden}" --output-on-failure >/dev/null
git status --short tests/
