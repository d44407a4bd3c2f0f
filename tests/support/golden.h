#pragma once

#include <string>

// Compares `actual` with the golden file at `path` (relative to tests/). With
// RUNNER_APPROVE=1 in the environment the file is rewritten with `actual` instead, and
// the comparison passes: tests/approve.sh re-approves every golden file that way after
// an intended change, for review with git diff.
void expect_golden(const std::string& actual, const std::string& path);

// The content of the golden file at `path` (relative to tests/).
std::string golden_text(const std::string& path);

// Replaces what varies between runs by placeholders: the elapsed time of a run
// ("finished in {seconds}s", "exec_time"), per-test times (<{seconds}s>, JUnit time
// attributes), benchmark figures and thread ids.
std::string mask_times(std::string text);
