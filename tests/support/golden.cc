/*
 * Compares program output with stored golden files, or rewrites those files when approval is
 * switched on. Output that varies between runs has to go through mask_times first, so that both
 * the stored and the compared text hold placeholders.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "support/run_program.h"

void expect_golden(const std::string& actual, const std::string& path) {
  const std::string full = std::string(TEST_SOURCE_DIR) + "/" + path;
  const char* approve = std::getenv("RUNNER_APPROVE");
  // Only the exact value `1` approves; anything else, including an empty value, still compares.
  if (approve != nullptr && std::string(approve) == "1") {
    std::ofstream(full, std::ios::binary) << actual;
    return;
  }
  // read_file returns `<missing>` for a file it cannot open, so an absent golden file shows up as
  // a difference.
  EXPECT_EQ(actual, read_file(full)) << "golden file " << path << " (re-approve with tests/approve.sh)";
}

std::string golden_text(const std::string& path) {
  return read_file(std::string(TEST_SOURCE_DIR) + "/" + path);
}

std::string mask_times(std::string text) {
  static const std::regex test_time(R"(<[0-9]+\.[0-9]{3}s>)");
  static const std::regex junit_time(R"( time="[0-9.]+")");
  // The padding before the median is matched too, since its width can change with the number of
  // digits.
  static const std::regex bench_line(R"(bench: +[0-9,.]+ ns/iter \(\+/- [0-9,.]+\))");
  static const std::regex bench_json(R"("median": [0-9.]+, "deviation": [0-9.]+, "iterations": [0-9]+)");
  // The quotes may be plain or XML-escaped. Group 1 keeps the thread's name, so `thread 'main'
  // (71)` becomes `thread 'main' ({tid})`.
  static const std::regex thread_id(R"((thread (?:'|&apos;)[^'&\n]*(?:'|&apos;)) \([0-9]+\))");
  text = mask_elapsed(std::move(text));
  text = std::regex_replace(text, thread_id, "$1 ({tid})");
  text = std::regex_replace(text, test_time, "<{seconds}s>");
  text = std::regex_replace(text, junit_time, " time=\"{seconds}\"");
  text = std::regex_replace(text, bench_line, "bench: {median} ns/iter (+/- {spread})");
  return std::regex_replace(text, bench_json,
                            "\"median\": {median}, \"deviation\": {spread}, \"iterations\": {iterations}");
}
