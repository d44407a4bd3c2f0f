#pragma once

// Context shown with every failure while it is in scope: each failed check, and each
// failure reported through <runner/failure.h>, lists it after its own report.
//
//   #include <runner/context.h>
//
//   for (int i = 0; i < n; ++i) {
//     INFO("row " << i << " of " << name);   //   info: row 2 of grid
//     CAPTURE(width, cells[i]);              //   capture: width = 3
//                                            //   capture: cells[i] = "x"
//     CHECK(valid(cells[i]));
//   }
//
//   SCOPED_TRACE("parsing " << file);        //   trace: src/load_test.cc:40: parsing a.txt
//   check_parses(file);                      // a helper whose checks fail say who called it
//
// Each macro holds its context until the end of the enclosing scope. The context is the
// calling thread's: a thread a test starts begins with none. Nothing is built unless a
// check fails: the message and the values are read then, by reference, so they show what
// the variables hold at the failure (keep what they name alive while in scope). Values
// are shown as failed checks show them (<runner/show.h>); text in INFO and SCOPED_TRACE as
// it is.

#include <string>
#include <string_view>

#include <runner/check.h>

namespace runner::detail {

// One entry of the calling thread's context, on its stack; entries link to the one
// outside them.
class ContextEntry {
 public:
  ContextEntry(const ContextEntry&) = delete;
  ContextEntry& operator=(const ContextEntry&) = delete;

  // Appends the entry's lines, each "  kind: text\n".
  virtual void describe(std::string& out) const = 0;
  const ContextEntry* outer() const { return outer_; }
  // The calling thread's innermost entry, or null.
  static const ContextEntry* innermost() noexcept { return innermost_; }

 protected:
  ContextEntry() : outer_(innermost_) { innermost_ = this; }
  ~ContextEntry() { innermost_ = outer_; }

 private:
  // Inline, with a constant initial value, so entering and leaving a scope is a plain
  // thread-local load and store in the test's code.
  static inline thread_local const ContextEntry* innermost_ = nullptr;
  const ContextEntry* outer_;
};

// INFO and SCOPED_TRACE: a message streamed when it is shown; SCOPED_TRACE's with its place.
template <typename Write>
class ScopedMessage final : public ContextEntry {
 public:
  ScopedMessage(const char* file, unsigned line, Write write) : file_(file), line_(line), write_(write) {}

  void describe(std::string& out) const override {
    Message message;
    write_(message);
    if (file_ == nullptr) {
      out += "  info: ";
    } else {
      out += "  trace: ";
      out += file_;
      out += ':';
      out += std::to_string(line_);
      out += ": ";
    }
    out.append(message.text.data(), message.text.size());
    out += '\n';
  }

 private:
  const char* file_;
  unsigned line_;
  Write write_;
};

// "  capture: name = value\n" for each name of `names` (the macro's argument text, split at
// its top-level commas) and the value described at the same place of `values`.
void describe_captures(std::string_view names, const std::string* values, std::size_t count,
                       std::string& out);

template <typename Visit>
class ScopedCapture final : public ContextEntry {
 public:
  ScopedCapture(const char* names, Visit visit) : names_(names), visit_(visit) {}

  void describe(std::string& out) const override {
    visit_([&](const auto&... values) {
      const std::string described[] = {runner::describe(values)...};
      describe_captures(names_, described, sizeof...(values), out);
    });
  }

 private:
  const char* names_;
  Visit visit_;
};

}  // namespace runner::detail

#define RUNNER_DETAIL_CONTEXT_NAME(prefix) RUNNER_DETAIL_CONTEXT_CAT(prefix, __COUNTER__)
#define RUNNER_DETAIL_CONTEXT_CAT(a, b) RUNNER_DETAIL_CONTEXT_CAT2(a, b)
#define RUNNER_DETAIL_CONTEXT_CAT2(a, b) a##b

// INFO("i = " << i): shown as "info: i = 3" with each failure in scope.
#define RUNNER_INFO(...)                                                             \
  const ::runner::detail::ScopedMessage RUNNER_DETAIL_CONTEXT_NAME(runner_info_)( \
      nullptr, 0, [&](::runner::detail::Message& runner_message_) { runner_message_ << __VA_ARGS__; })

// CAPTURE(a, b): shown as "capture: a = 1" and "capture: b = 2".
#define RUNNER_CAPTURE(...)                                                                \
  const ::runner::detail::ScopedCapture RUNNER_DETAIL_CONTEXT_NAME(runner_capture_)(    \
      #__VA_ARGS__, [&](const auto& runner_show_) { runner_show_(__VA_ARGS__); })

// SCOPED_TRACE("reading " << name): shown as "trace: file:line: reading a.txt", with the
// place it was written, before calling a helper whose checks may fail.
#define RUNNER_SCOPED_TRACE(...)                                                            \
  const ::runner::detail::ScopedMessage RUNNER_DETAIL_CONTEXT_NAME(runner_trace_)(       \
      __FILE__, __LINE__, [&](::runner::detail::Message& runner_message_) { runner_message_ << __VA_ARGS__; })

#ifndef RUNNER_NO_SHORT_MACROS
#define INFO(...) RUNNER_INFO(__VA_ARGS__)
#define CAPTURE(...) RUNNER_CAPTURE(__VA_ARGS__)
#define SCOPED_TRACE(...) RUNNER_SCOPED_TRACE(__VA_ARGS__)
#endif
