/*
 * Turns value-parameterised suites into dynamic tests of the harness. Static initialisers written
 * by the macros store patterns and instantiations in one ParamSuite state per fixture type, and
 * the first to arrive registers expand as a source of tests. When expand is called, it asks the
 * generators for values of the fixture's ParamType, moves them into static storage and gives each
 * test a pointer to its value. GetParam reads that pointer back through current_case.
 */
#pragma once

// Value-parameterised tests: TEST_P patterns and INSTANTIATE_TEST_SUITE_P instantiations
// meet when the harness reads its tests, each pattern and value becoming one test named
// "Prefix/Suite.Name/0" (or the name generator's text in place of the index).

#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <runner/compat/gtest/internal/test.h>
#include <runner/detail/dynamic_tests.h>

namespace runner::detail {
const void* current_case();
}

namespace testing {

template <class T>
class WithParamInterface {
 public:
  using ParamType = T;
  virtual ~WithParamInterface() = default;
  // The cast is unchecked. It relies on expand having stored the address of a value of the
  // fixture's own ParamType in test.parameter, so call this only while such a test is the current
  // case.
  static const ParamType& GetParam() { return *static_cast<const ParamType*>(::runner::detail::current_case()); }
};

template <class T>
class TestWithParam : public Test, public WithParamInterface<T> {};

// What a name generator is given: a copy of the value and its position, from 0, within one
// instantiation.
template <class T>
struct TestParamInfo {
  TestParamInfo(const T& a_param, std::size_t an_index) : param(a_param), index(an_index) {}
  T param;
  std::size_t index;
};

namespace internal {

// Keeps the arguments in their own types, as Values does not know the fixture. The conversion
// waits for make<T>: Values(1, 2.5) can serve a fixture whose ParamType is double.
template <class... Ts>
struct ValueArray {
  std::tuple<Ts...> values;
  template <class T>
  std::vector<T> make() const {
    return std::apply([](const auto&... v) { return std::vector<T>{static_cast<T>(v)...}; }, values);
  }
};

template <class V>
struct ValueList {
  std::vector<V> values;
  template <class T>
  std::vector<T> make() const {
    return std::vector<T>(values.begin(), values.end());
  }
};

template <class B, class E, class S>
struct RangeGenerator {
  B begin;
  E end;
  S step;
  template <class T>
  std::vector<T> make() const {
    std::vector<T> made;
    // The end is left out: Range(0, 10, 3) gives 0, 3, 6, 9, and begin >= end gives nothing. The
    // cast is there because value + step may have a wider type, as a char plus an int does.
    for (B value = begin; value < end; value = static_cast<B>(value + step)) made.push_back(static_cast<T>(value));
    return made;
  }
};

struct BoolGenerator {
  template <class T>
  std::vector<T> make() const {
    return {static_cast<T>(false), static_cast<T>(true)};
  }
};

template <class... G>
struct CombineGenerator {
  std::tuple<G...> generators;

  template <class T>
  std::vector<T> make() const {
    return make_tuples<T>(std::index_sequence_for<G...>{});
  }

 private:
  template <class T, std::size_t... I>
  std::vector<T> make_tuples(std::index_sequence<I...>) const {
    const auto lists = std::make_tuple(std::get<I>(generators).template make<std::tuple_element_t<I, T>>()...);
    std::vector<T> made;
    // The product of the list sizes. One empty list makes it 0, so the loop below is skipped and
    // never divides by a size of 0.
    std::size_t count = 1;
    ((count *= std::get<I>(lists).size()), ...);
    for (std::size_t n = 0; n < count; ++n) {
      // The last generator varies fastest.
      std::size_t index[sizeof...(G)];
      std::size_t rest = n;
      // Reads n as a number whose digits have the lists' sizes as bases, last digit first. With
      // sizes 2 and 3, n = 4 gives index[1] = 4 % 3 = 1, rest = 1, then index[0] = 1 % 2 = 1.
      for (std::size_t k = sizeof...(G); k-- > 0;) {
        const std::size_t sizes[] = {std::get<I>(lists).size()...};
        index[k] = rest % sizes[k];
        rest /= sizes[k];
      }
      made.push_back(T(std::get<I>(lists)[index[I]]...));
    }
    return made;
  }
};

}  // namespace internal

// Taken by value, so that string literals decay to const char* before they are stored.
template <class... Ts>
internal::ValueArray<Ts...> Values(Ts... values) {
  return {std::tuple<Ts...>(std::move(values)...)};
}

template <class Container>
auto ValuesIn(const Container& container) {
  using V = std::decay_t<decltype(*std::begin(container))>;
  // The elements are copied now because make runs later, when the tests are expanded and the
  // container may be gone.
  return internal::ValueList<V>{std::vector<V>(std::begin(container), std::end(container))};
}

template <class Iterator>
auto ValuesIn(Iterator begin, Iterator end) {
  using V = std::decay_t<decltype(*begin)>;
  return internal::ValueList<V>{std::vector<V>(begin, end)};
}

template <class T, class S>
internal::RangeGenerator<T, T, S> Range(T begin, T end, S step) {
  return {begin, end, step};
}
template <class T>
internal::RangeGenerator<T, T, int> Range(T begin, T end) {
  return {begin, end, 1};
}

inline internal::BoolGenerator Bool() { return {}; }

template <class... G>
internal::CombineGenerator<G...> Combine(const G&... generators) {
  return {std::tuple<G...>(generators...)};
}

// Names each case after its value as the harness shows it.
struct PrintToStringParamName {
  template <class T>
  std::string operator()(const TestParamInfo<T>& info) const {
    return ::runner::describe(info.param);
  }
};

namespace internal {

// DISABLED_ in the suite's or the test's name: ignored unless asked for.
void mark_disabled(::runner::detail::DynamicTest& test, const char* suite, const char* name);
bool uninstantiated_allowed(const char* suite);
bool allow_uninstantiated(const char* suite);
// GoogleTest's verification test, failing, for a suite of TEST_P without any instantiation.
::runner::detail::DynamicTest uninstantiated(const char* suite, const char* file, unsigned line);
// Kept as long as the program runs.
const char* keep(const std::string& text);

// One TEST_P. The names are pointers to the macro's literals, and the same body serves all values:
// what differs is the test's parameter.
struct Pattern {
  const char* name;
  const char* file;
  unsigned line;
  void (*body)();
};

template <class P>
struct Instantiation {
  const char* prefix;
  const char* file;
  unsigned line;
  // Deferred: the generator makes its values in expand, not during static initialisation.
  std::function<std::vector<P>()> values;
  // Empty when no name generator was given; expand then uses the index.
  std::function<std::string(const TestParamInfo<P>&)> name;
};

// The patterns and instantiations of one fixture's suite. Function-local statics: those
// of a class template are initialised in no set order with the registrations.
template <class Fixture>
struct ParamSuite {
  using P = typename Fixture::ParamType;
  struct State {
    // Null until the first registration, which note uses to add the source once.
    const char* suite = nullptr;
    const char* file = "";
    unsigned line = 0;
    std::vector<Pattern> patterns;
    std::vector<Instantiation<P>> instantiations;
    // A deque because emplace_back leaves earlier elements where they are, and tests hold their
    // addresses.
    std::deque<P> values;
  };
  static State& state() {
    static State kept;
    return kept;
  }

  static void expand(std::vector<::runner::detail::DynamicTest>& tests) {
    State& s = state();
    bool any = false;
    for (const Instantiation<P>& instantiation : s.instantiations) {
      std::vector<P> made = instantiation.values();
      // An empty prefix brings no slash, leaving "Suite.Name/0".
      const std::string prefix = *instantiation.prefix == '\0' ? std::string() : std::string(instantiation.prefix) + "/";
      for (std::size_t i = 0; i < made.size(); ++i) {
        // The address must come from the deque, not from made, which ends with this
        // instantiation's turn.
        const P& value = s.values.emplace_back(std::move(made[i]));
        const std::string label = instantiation.name ? instantiation.name(TestParamInfo<P>(value, i)) : std::to_string(i);
        for (const Pattern& pattern : s.patterns) {
          any = true;
          ::runner::detail::DynamicTest test;
          // Prefix "Small", suite "Sizes", pattern "Fits" and label "2" give "Small/Sizes.Fits/2",
          // with "Small/Sizes" as the JUnit class.
          test.name = keep(prefix + s.suite + "." + pattern.name + "/" + label);
          test.file = pattern.file;
          test.line = pattern.line;
          test.body = pattern.body;
          test.parameter = &value;
          test.junit_class = keep(prefix + s.suite);
          mark_disabled(test, s.suite, pattern.name);
          tests.push_back(std::move(test));
        }
      }
    }
    // any is set where a test is made, so instantiations whose generators gave no values count as
    // none. A suite without patterns adds nothing.
    if (!any && !s.patterns.empty() && !uninstantiated_allowed(s.suite)) {
      tests.push_back(uninstantiated(s.suite, s.file, s.line));
    }
  }

  static State& note(const char* name, const char* at, unsigned at_line) {
    State& s = state();
    // Patterns and instantiations both pass through here, so either may register first, whatever
    // order the static initialisers run in.
    if (s.suite == nullptr) ::runner::detail::add_dynamic_test_source(&expand);
    s.suite = name;
    s.file = at;
    s.line = at_line;
    return s;
  }
};

template <class Fixture>
bool add_pattern(const char* suite, const char* name, const char* file, unsigned line, void (*body)()) {
  // The state is chosen by the Fixture type, not by the suite's text; an instantiation meets its
  // patterns by naming the same type.
  ParamSuite<Fixture>::note(suite, file, line).patterns.push_back({name, file, line, body});
  return true;
}

template <class Fixture, class Generator>
bool add_instantiation(const char* prefix, const char* suite, const char* file, unsigned line,
                       const Generator& generator) {
  using P = typename Fixture::ParamType;
  // The generator is captured by value, since the macro's argument is a temporary that is gone
  // when expand runs.
  ParamSuite<Fixture>::note(suite, file, line).instantiations.push_back({prefix, file, line, [generator] { return generator.template make<P>(); }, {}});
  return true;
}

template <class Fixture, class Generator, class Namer>
bool add_instantiation(const char* prefix, const char* suite, const char* file, unsigned line,
                       const Generator& generator, Namer namer) {
  using P = typename Fixture::ParamType;
  ParamSuite<Fixture>::note(suite, file, line).instantiations.push_back(
      {prefix, file, line, [generator] { return generator.template make<P>(); },
       [namer](const TestParamInfo<P>& info) { return std::string(namer(info)); }});
  return true;
}

}  // namespace internal
}  // namespace testing

// The static bool exists for its initialiser, which registers the pattern at program start. The
// macro ends in the header of TestBody, so the braces after TEST_P become its body.
#define TEST_P(suite, name)                                                                              \
  class GTEST_TEST_CLASS_NAME_(suite, name) : public suite {                                             \
   public:                                                                                               \
    GTEST_TEST_CLASS_NAME_(suite, name)() = default;                                                     \
                                                                                                         \
   private:                                                                                              \
    void TestBody() override;                                                                            \
  };                                                                                                     \
  [[maybe_unused]] static const bool gtest_runner_##suite##_##name##_ = ::testing::internal::add_pattern<suite>( \
      #suite, #name, __FILE__, __LINE__, &::testing::internal::run<GTEST_TEST_CLASS_NAME_(suite, name)>); \
  void GTEST_TEST_CLASS_NAME_(suite, name)::TestBody()

// INSTANTIATE_TEST_SUITE_P(Prefix, Suite, generator[, name_generator])
#define INSTANTIATE_TEST_SUITE_P(prefix, suite, ...)                                                     \
  [[maybe_unused]] static const bool gtest_runner_##prefix##_##suite##_instantiated_ =                   \
      ::testing::internal::add_instantiation<suite>(#prefix, #suite, __FILE__, __LINE__, __VA_ARGS__)
#define INSTANTIATE_TEST_CASE_P(prefix, suite, ...) INSTANTIATE_TEST_SUITE_P(prefix, suite, __VA_ARGS__)

// Passes the suite as text, so it has to be spelt as in TEST_P, whose text expand looks up.
#define GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(suite)                                      \
  [[maybe_unused]] static const bool gtest_runner_allow_uninstantiated_##suite##_ =              \
      ::testing::internal::allow_uninstantiated(#suite)
