#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The paths through one test's subcases. Each run of the body (a pass) takes one path
// not yet finished, from the top, and skips the rest; the test is run again while some
// subcase was skipped unfinished. Current on the thread that made it, while it lives.
class SubcasePaths {
 public:
  SubcasePaths();
  ~SubcasePaths();
  SubcasePaths(const SubcasePaths&) = delete;
  SubcasePaths& operator=(const SubcasePaths&) = delete;

  // The paths of the test running on this thread; nullptr outside one.
  static SubcasePaths* current();

  void begin_pass();
  // After a pass: whether some path is still to be taken. A pass that an exception
  // ended may have left subcases unseen after the path it finished.
  bool more(bool ended_by_exception) const {
    return pending_ || (ended_by_exception && done_.size() > done_at_start_);
  }

  // At a subcase: whether this pass enters it. Each entered one is left once.
  bool enter(std::string_view name);
  void leave();

  // "  in subcase: outer > inner\n" for the subcases now entered; empty outside any.
  std::string where() const;
  // The same for where an exception left the subcases of this pass, if one did.
  const std::string& where_unwound() const { return unwound_; }

 private:
  struct Frame {
    std::string key;  // the names from the top, each ended by a NUL byte
    std::string shown;
    bool pending = false;
  };
  SubcasePaths* outer_;
  std::set<std::string> done_;
  std::vector<Frame> stack_;
  bool pending_ = false;  // a subcase at the top was skipped unfinished
  bool took_path_ = false;  // this pass has left a subcase it entered
  std::string unwound_;
  std::size_t done_at_start_ = 0;
};
