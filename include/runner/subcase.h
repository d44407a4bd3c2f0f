#pragma once

// Subcases: sections inside a test, each path through them a run of the test from the
// top, as the sections of other frameworks.
//
//   #include <runner/subcase.h>
//
//   TEST("stack::push_and_pop") {
//     Stack s;                        // made afresh for every path
//     SUBCASE("push") {
//       s.push(1);
//       SUBCASE("then pop") { s.pop(); CHECK(s.empty()); }
//       SUBCASE("then push") { s.push(2); CHECK(s.size() == 2); }
//     }
//     SUBCASE("pop on empty") { CHECK_THROWS(s.pop()); }
//   }
//
// runs the body three times: push > then pop, push > then push, pop on empty. A failed
// check names its path ("in subcase: push > then pop"), and every path runs whatever
// another did: a failed REQUIRE or an exception ends only its own path. Subcases are
// told apart by name under the same parent: in a loop, give each its own name
// (SUBCASE("size " + std::to_string(n))); one name met again in a pass runs once.
// On a thread the test started, and outside a test, every subcase is entered.

#include <string_view>

#include <runner/test.h>

namespace runner::detail {

// Whether the running test enters the subcase `name` in this run of its body; each
// entered one is left once.
bool enter_subcase(std::string_view name);
void leave_subcase();

class Subcase {
 public:
  explicit Subcase(std::string_view name) : entered_(enter_subcase(name)) {}
  ~Subcase() {
    if (entered_) leave_subcase();
  }
  Subcase(const Subcase&) = delete;
  Subcase& operator=(const Subcase&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  bool entered_;
};

}  // namespace runner::detail

// SUBCASE("name") { ... }: the name is any text, also made at run time.
#define RUNNER_SUBCASE(name) \
  if (const ::runner::detail::Subcase RUNNER_DETAIL_CAT(runner_subcase_, __COUNTER__){name})

#ifndef RUNNER_NO_SHORT_MACROS
#define SUBCASE(name) RUNNER_SUBCASE(name)
#endif
