/*
 * Finds a test's subcase paths pass by pass: enter() pushes a frame, leave() pops it, and the set
 * of finished keys carries over between passes.
 */
#include "exec/subcase_paths.h"

#include <exception>

namespace {
thread_local SubcasePaths* t_innermost = nullptr;
}

SubcasePaths::SubcasePaths() : outer_(t_innermost) { t_innermost = this; }

SubcasePaths::~SubcasePaths() { t_innermost = outer_; }

SubcasePaths* SubcasePaths::current() { return t_innermost; }

void SubcasePaths::begin_pass() {
  stack_.clear();
  pending_ = false;
  took_path_ = false;
  unwound_.clear();
  done_at_start_ = done_.size();
}

bool SubcasePaths::enter(std::string_view name) {
  std::string key = stack_.empty() ? std::string() : stack_.back().key;
  key += name;
  key += '\0';
  if (done_.contains(key)) return false;
  if (took_path_) {
    // Another pass will take it.
    (stack_.empty() ? pending_ : stack_.back().pending) = true;
    return false;
  }
  std::string shown = stack_.empty() ? std::string() : stack_.back().shown + " > ";
  shown += name;
  stack_.push_back({std::move(key), std::move(shown)});
  return true;
}

void SubcasePaths::leave() {
  if (stack_.empty()) return;
  // Taken before the pop and once per pass, so it names the innermost subcase the exception left,
  // not the outer ones unwound after it.
  if (std::uncaught_exceptions() > 0 && unwound_.empty()) unwound_ = where();
  Frame frame = std::move(stack_.back());
  stack_.pop_back();
  // With B and C inside A, the first pass finishes B and skips C, which keeps A pending; the
  // second skips B, then finishes C and A.
  if (frame.pending) {
    (stack_.empty() ? pending_ : stack_.back().pending) = true;
  } else {
    done_.insert(std::move(frame.key));
  }
  took_path_ = true;
}

std::string SubcasePaths::where() const {
  return stack_.empty() ? std::string() : "  in subcase: " + stack_.back().shown + "\n";
}
