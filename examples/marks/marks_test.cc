// Marks that change how a test ends or which tests run, and the run-time skip:
// time-outs, death tests, retries and tags. Some of its tests fail on purpose, so a
// run of it exits with 101. RUNNER_TAGS=fast selects the tests tagged fast.

#include <runner/test.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

bool have_device() { return false; }

}  // namespace

TEST("skip::without_the_device") {
  if (!have_device()) SKIP("no device attached");
  FAIL("never reached without the device");
}

TEST("timeout::answers_in_time", timeout_ms(5000)) { CHECK(2 * 21 == 42); }

TEST("timeout::hangs", timeout_ms(50)) { std::this_thread::sleep_for(std::chrono::seconds(2)); }

TEST("death::exits_on_bad_input", exits_with(2)) { std::exit(2); }

TEST("death::aborts_on_null", killed_by(SIGABRT)) { std::abort(); }

TEST("death::forgets_to_die", exits_with(1)) { CHECK(true); }

// Fails its first attempt; reported as passed and flaky.
TEST("retry::flaky_connection", retry(2)) {
  static int attempts = 0;
  CHECK(++attempts >= 2);
}

TEST("tags::fast_arithmetic", tags("fast math")) { CHECK(1 + 1 == 2); }
