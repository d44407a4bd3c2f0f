// What <runner/subcase.h> calls: the paths of the test running on this thread.

#include <runner/subcase.h>

#include "exec/subcase_paths.h"

bool runner::detail::enter_subcase(std::string_view name) {
  SubcasePaths* paths = SubcasePaths::current();
  return paths == nullptr || paths->enter(name);
}

void runner::detail::leave_subcase() {
  if (SubcasePaths* paths = SubcasePaths::current()) paths->leave();
}
