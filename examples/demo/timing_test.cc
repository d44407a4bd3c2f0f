// A test slow enough to cross the unit tests' warn threshold (50 ms by default) but
// not their critical one (100 ms).

#include <runner/test.h>

#include <chrono>
#include <thread>

TEST("timing::takes_a_while") { std::this_thread::sleep_for(std::chrono::milliseconds(70)); }
