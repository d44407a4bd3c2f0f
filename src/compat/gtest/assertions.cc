// The failures of the GoogleTest layer's assertions, reported as the harness's checks.

#include <gtest/gtest.h>

#include <strings.h>

#include <cwchar>
#include <cwctype>

#include "compat/gtest/test_state.h"

namespace testing {

// A null stream_ means nothing was written yet, so a copy of such a message stays without a
// stream. Otherwise the copy gets a stream of its own, since each message deletes the one it
// holds.
Message::Message(const Message& other) {
  if (other.stream_ != nullptr) stream() << other.stream_->str();
}

Message::Message(const char* text) { stream() << text; }

std::ostream& Message::stream() {
  if (stream_ == nullptr) stream_ = new std::ostringstream;
  return *stream_;
}

void Message::release() noexcept { delete stream_; }

std::string Message::GetString() const { return stream_ == nullptr ? std::string() : stream_->str(); }

AssertionResult::AssertionResult(const AssertionResult& other)
    : success_(other.success_), message_(other.message_ == nullptr ? nullptr : new std::string(*other.message_)) {}

// Only the verdict flips; the text is copied, not shared, because each result deletes its own
// string.
AssertionResult AssertionResult::operator!() const {
  AssertionResult negated(!success_);
  if (message_ != nullptr) negated.message_ = new std::string(*message_);
  return negated;
}

AssertionResult& AssertionResult::append(const Message& text) {
  const std::string more = text.GetString();
  if (message_ == nullptr) {
    message_ = new std::string(more);
  } else {
    *message_ += more;
  }
  return *this;
}

void AssertionResult::release() noexcept { delete message_; }

namespace internal {

// Each thread has its own state, so a failure or skip noted on one thread does not show in the
// flags of another.
TestState& test_state() {
  static thread_local TestState state;
  return state;
}

// Null unless the program has appended a listener of its own: Append sets it, Release clears it
// when the last such listener goes, and tell_part and tell_disabled do nothing while it is null.
TestObserver* test_observer = nullptr;
void (*part_observer)(TestPartResult::Type, const char*, int, const std::string&) = nullptr;

// Reports one failed assertion: the thread's fatal or nonfatal flag is set, the part observer, if
// there is one, gets the text, and the harness gets the same detail through check_failed.
void AssertHelper::operator=(const Message& message) const {
  std::string detail = result.message();
  const std::string text = message.GetString();
  // The user's text follows the result's own: "values: 1 == 2" is continued by a new line with
  // "message: ...", while an empty detail starts with "message: " directly.
  if (!text.empty()) detail += (detail.empty() ? "message: " : "\n  message: ") + text;
  (fatal ? test_state().fatal : test_state().nonfatal) = true;
  if (part_observer != nullptr) {
    // The part's message is the report's, without the place that the part holds apart.
    std::string part = std::string(macro) + "(" + expression + ") failed";
    if (!detail.empty()) part += "\n  " + detail;
    note_part(fatal ? TestPartResult::kFatalFailure : TestPartResult::kNonFatalFailure, file, line, part);
  }
  ::runner::detail::check_failed(file, static_cast<unsigned>(line), macro, expression, detail);
}

// A success matters only to a part observer; without one this returns before the text is built.
void SuccessHelper::operator=(const Message& message) const {
  if (part_observer == nullptr) return;
  const std::string text = message.GetString();
  note_part(TestPartResult::kSuccess, file, line, text.empty() ? "Succeeded" : "Succeeded\n" + text);
}

// Records the skip and its place in this thread's state, then returns: nothing here leaves the
// test's body.
void SkipHelper::operator=(const Message& message) const {
  TestState& state = test_state();
  state.skipped = true;
  state.skip_reason = message.GetString();
  state.skip_file = file;
  state.skip_line = line;
  note_part(TestPartResult::kSkip, file, line, state.skip_reason);
}

namespace {

template <typename C>
AssertionResult text_result(bool same, bool equal, const C* left, const C* right, bool ignore_case) {
  // `equal` is what the assertion wants and `same` what was found, so the two must agree. Equal
  // texts under a check for inequality give same = true and equal = false, which fails and shows
  // both with " != ".
  if (same == equal) return AssertionSuccess();
  // Null is handled first because building a basic_string from a null pointer is undefined.
  const auto show_text = [](const C* text) {
    return text == nullptr ? std::string("nullptr") : ::runner::describe(std::basic_string<C>(text));
  };
  return AssertionFailure() << "values: " << show_text(left) << (equal ? " == " : " != ") << show_text(right)
                            << (ignore_case ? " (ignoring case)" : "");
}

}  // namespace

AssertionResult compare_text(const char* left, const char* right, bool equal, bool ignore_case) {
  // The pointers' own comparison settles the null cases: two nulls are the same, and null differs
  // from every text, the empty one included. It is replaced by a comparison of the characters only
  // when neither is null, as the C functions require.
  bool same = left == right;
  if (left != nullptr && right != nullptr) same = (ignore_case ? ::strcasecmp(left, right) : std::strcmp(left, right)) == 0;
  return text_result(same, equal, left, right, ignore_case);
}

AssertionResult compare_text(const wchar_t* left, const wchar_t* right, bool equal, bool ignore_case) {
  bool same = left == right;
  if (left != nullptr && right != nullptr) {
    same = ignore_case ? ::wcscasecmp(left, right) == 0 : std::wcscmp(left, right) == 0;
  }
  return text_result(same, equal, left, right, ignore_case);
}

AssertionResult near(double left, double right, double margin) {
  const double difference = std::fabs(left - right);
  // A difference equal to the margin passes: 1.0 and 1.25 are near with a margin of 0.25. If
  // either value is NaN the difference is NaN, no comparison with it holds, and the assertion
  // fails.
  if (difference <= margin) return AssertionSuccess();
  return AssertionFailure() << "values: " << show(left) << " and " << show(right) << " differ by "
                            << show(difference) << ", more than " << show(margin);
}

}  // namespace internal

namespace {

template <typename F>
AssertionResult floating_le(const char* expr1, const char* expr2, F val1, F val2) {
  // The second test lets val1 lie slightly above val2, as far as almost_equal allows, so a
  // rounding error does not fail the assertion.
  if (val1 < val2 || internal::almost_equal(val1, val2)) return AssertionSuccess();
  return AssertionFailure() << "expected " << expr1 << " <= " << expr2 << "\n  values: " << internal::show(val1)
                            << " <= " << internal::show(val2);
}

}  // namespace

AssertionResult FloatLE(const char* expr1, const char* expr2, float val1, float val2) {
  return floating_le(expr1, expr2, val1, val2);
}
AssertionResult DoubleLE(const char* expr1, const char* expr2, double val1, double val2) {
  return floating_le(expr1, expr2, val1, val2);
}

}  // namespace testing
