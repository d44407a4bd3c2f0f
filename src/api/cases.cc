// What <runner/parameterised.h> calls: the running test's case.

#include <runner/parameterised.h>

#include "exec/test_context.h"

const void* runner::detail::current_case() {
  const TestContext* test = TestContext::current();
  return test == nullptr ? nullptr : test->test().parameter;
}
