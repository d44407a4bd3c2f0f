#pragma once

// The listeners of UnitTest::GetInstance()->listeners(), told of the events in
// GoogleTest's order: a start in the list's order, an end in reverse.

#include <gtest/gtest.h>

#include <mutex>

#include "compat/gtest/test_state.h"

namespace testing::internal {

// Held while listeners are told of an event, and while a result is kept: a run on threads
// has several tests under way.
std::recursive_mutex& event_mutex();

// The run's events, in the program's own process.
RunObserver& run_events();

void tell_part(const TestPartResult& part);
// A disabled test the run reported without running it.
void tell_disabled(const TestInfo& test);

}  // namespace testing::internal
