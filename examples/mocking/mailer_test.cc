// A mocking library reporting through the harness: trompeloeil's expectations fail the
// test they are in, at the place they name. Three of the tests fail on purpose.

#include <runner/test.h>

#include <string>

#include "trompeloeil_runner.h"

namespace {

class Mailer {
 public:
  virtual ~Mailer() = default;
  virtual bool send(const std::string& to, int copies) = 0;
};

class MockMailer : public Mailer {
 public:
  MAKE_MOCK2(send, bool(const std::string&, int), override);
};

// The code under test: sends one copy to each of the first `count` people.
void notify(Mailer& mailer, int count) {
  const char* people[] = {"ada", "bob", "cy"};
  for (int i = 0; i < count; ++i) mailer.send(people[i], 1);
}

}  // namespace

TEST("mock::expected_calls_are_made") {
  MockMailer mailer;
  REQUIRE_CALL(mailer, send("ada", 1)).RETURN(true);
  REQUIRE_CALL(mailer, send("bob", 1)).RETURN(true);
  notify(mailer, 2);
}

TEST("mock::an_expected_call_is_missing") {
  MockMailer mailer;
  REQUIRE_CALL(mailer, send("ada", 1)).RETURN(true);
  REQUIRE_CALL(mailer, send("bob", 1)).RETURN(true);
  notify(mailer, 1);
}

TEST("mock::a_call_nothing_expects_ends_the_test") {
  MockMailer mailer;
  ALLOW_CALL(mailer, send("ada", 1)).RETURN(true);
  notify(mailer, 2);
  FAIL_CHECK("not reached: the unexpected call ended the test");
}

TEST("mock::a_call_made_too_often") {
  MockMailer mailer;
  REQUIRE_CALL(mailer, send(trompeloeil::_, 1)).TIMES(2).RETURN(true);
  notify(mailer, 3);
}
