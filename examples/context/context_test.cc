// Context on failures: what was going on when a check failed. Most of these tests fail on
// purpose, to show it.

#include <runner/context.h>
#include <runner/test.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Grid {
  std::string name;
  std::vector<std::vector<int>> rows;
};

// A helper whose checks fail in more than one caller: the trace says which one.
void check_sorted(const std::vector<int>& row) {
  for (std::size_t i = 1; i < row.size(); ++i) CHECK(row[i - 1] <= row[i]);
}

}  // namespace

TEST("context::info_and_capture_in_a_loop") {
  const Grid grid{"scores", {{1, 2}, {3, -4}, {5, 6}}};
  for (std::size_t r = 0; r < grid.rows.size(); ++r) {
    INFO("row " << r << " of " << grid.name);
    const int sum = grid.rows[r][0] + grid.rows[r][1];
    CAPTURE(grid.rows[r], sum);
    CHECK(sum > 0);
  }
  CHECK(grid.rows.size() == 2u);  // the loop's context is gone
}

TEST("context::scoped_trace_names_the_caller") {
  {
    SCOPED_TRACE("ascending");
    check_sorted({1, 2, 3});
  }
  {
    SCOPED_TRACE("descending, " << 3 << " values");
    check_sorted({3, 2, 1});
  }
}

TEST("context::a_started_thread_has_its_own") {
  INFO("on the test's thread");
  std::thread([] {
    const int worker = 1;
    CAPTURE(worker);
    REQUIRE(worker == 2);
  }).join();
  CHECK(1 + 1 == 3);
}

TEST("context::nothing_shown_when_checks_pass") {
  const std::string word = "abc";
  CAPTURE(word);
  CHECK(word.size() == 3u);
}
