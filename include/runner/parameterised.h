#pragma once

// Parameterised and typed tests: one body, many cases, each case a test of its own,
// listed, selected, sharded, shuffled and reported like any other.
//
//   #include <runner/parameterised.h>
//
// Over a table of values: an array with static storage, of plain values (cases named
// by index: "name/0", "name/1") or of runner::Case<T> (named by label: "name/zero").
// The body sees the case's value as `param`.
//
//   constexpr int sizes[] = {0, 1, 1000};
//   TEST_P("buffer::grows", sizes, marks...) { CHECK(Buffer(param).size() == param); }
//
//   const runner::Case<std::string> words[] = {{"empty", ""}, {"one", "a"}};
//   TEST_P("words::split", words) { CHECK(split(param).size() <= param.size()); }
//
// Over a list of types: each case is named by its type ("name<int>"), and the body sees
// it as `TypeParam`. Typed tests take no marks.
//
//   TEST_T("numbers::zero_is_falsy", int, long, double) { CHECK(!TypeParam{}); }
//
// An empty table, or two cases of one table with the same label, stop the program at
// start with a message naming the test (and both cases). Labels may hold any bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <runner/detail/constinit.h>
#include <runner/test.h>

namespace runner {

// A value with the label its case is named by.
template <class T>
struct Case {
  const char* label;
  T value;
};

namespace detail {

// The running test's case: the element of its table.
const void* current_case();

// One TEST_P or TEST_T, as it lies in the program's "runner_case_tests" section.
struct alignas(32) CaseTestDescriptor {
  const char* name;  // followed by a NUL byte
  std::uint32_t name_size;
  std::uint32_t line;
  const char* file;
  const void* table;
  std::size_t count;
  // The label of case `i` (nullptr: named by its index), and where its value is.
  const char* (*label)(const void* table, std::size_t i);
  const void* (*case_at)(const void* table, std::size_t i);
  // The body of every case (tables), or those of each case and their types (type lists).
  void (*body)();
  void (*const* bodies)();
  const std::type_info* const* types;
  Marks marks;
};

template <class T>
struct CaseTable {
  using Param = T;
  static const char* label(const void*, std::size_t) { return nullptr; }
  static const void* case_at(const void* table, std::size_t i) { return static_cast<const T*>(table) + i; }
  static const Param& param(const void* element) { return *static_cast<const T*>(element); }
};

template <class T>
struct CaseTable<Case<T>> {
  using Param = T;
  static const char* label(const void* table, std::size_t i) { return static_cast<const Case<T>*>(table)[i].label; }
  static const void* case_at(const void* table, std::size_t i) { return static_cast<const Case<T>*>(table) + i; }
  static const Param& param(const void* element) { return static_cast<const Case<T>*>(element)->value; }
};

template <class Table>
using CaseTableOf = CaseTable<std::remove_cv_t<std::remove_reference_t<decltype(*std::data(std::declval<Table&>()))>>>;

template <template <class> class Body, class... Types>
struct TypeCases {
  static constexpr std::size_t count = sizeof...(Types);
  static constexpr void (*bodies[])() = {&Body<Types>::run...};
  static constexpr const std::type_info* types[] = {&typeid(Types)...};
};

}  // namespace detail
}  // namespace runner

#define RUNNER_DETAIL_CASE_DESCRIPTOR(variable) \
  [[gnu::used, gnu::retain, gnu::section("runner_case_tests")]] static RUNNER_DETAIL_CONSTINIT const ::runner::detail::CaseTestDescriptor variable

#define RUNNER_DETAIL_TEST_P(id, name, table, ...)                                                           \
  using RUNNER_DETAIL_CAT(id, _table) = ::runner::detail::CaseTableOf<decltype(table)>;                     \
  static void id(const RUNNER_DETAIL_CAT(id, _table)::Param& param);                                        \
  static void RUNNER_DETAIL_CAT(id, _case)() {                                                              \
    id(RUNNER_DETAIL_CAT(id, _table)::param(::runner::detail::current_case()));                            \
  }                                                                                                         \
  RUNNER_DETAIL_CASE_DESCRIPTOR(RUNNER_DETAIL_CAT(id, _descriptor)){"" name,                                 \
                                                                    sizeof("" name) - 1,                     \
                                                                    __LINE__,                                \
                                                                    __FILE__,                                \
                                                                    std::data(table),                        \
                                                                    std::size(table),                        \
                                                                    &RUNNER_DETAIL_CAT(id, _table)::label,   \
                                                                    &RUNNER_DETAIL_CAT(id, _table)::case_at, \
                                                                    &RUNNER_DETAIL_CAT(id, _case),           \
                                                                    nullptr,                                 \
                                                                    nullptr,                                 \
                                                                    RUNNER_DETAIL_MARKS(__VA_ARGS__)};       \
  static void id([[maybe_unused]] const RUNNER_DETAIL_CAT(id, _table)::Param& param)

#define RUNNER_DETAIL_TEST_T(id, name, ...)                                                             \
  namespace {                                                                                           \
  template <class TypeParam>                                                                            \
  struct RUNNER_DETAIL_CAT(id, _body) {                                                                 \
    static void run();                                                                                  \
  };                                                                                                    \
  using RUNNER_DETAIL_CAT(id, _cases) = ::runner::detail::TypeCases<RUNNER_DETAIL_CAT(id, _body), __VA_ARGS__>; \
  }                                                                                                     \
  RUNNER_DETAIL_CASE_DESCRIPTOR(RUNNER_DETAIL_CAT(id, _descriptor)){"" name,                            \
                                                                    sizeof("" name) - 1,                \
                                                                    __LINE__,                           \
                                                                    __FILE__,                           \
                                                                    nullptr,                            \
                                                                    RUNNER_DETAIL_CAT(id, _cases)::count, \
                                                                    nullptr,                            \
                                                                    nullptr,                            \
                                                                    nullptr,                            \
                                                                    RUNNER_DETAIL_CAT(id, _cases)::bodies, \
                                                                    RUNNER_DETAIL_CAT(id, _cases)::types, \
                                                                    {}};                                \
  template <class TypeParam>                                                                            \
  void RUNNER_DETAIL_CAT(id, _body)<TypeParam>::run()

// TEST_P("name", table, marks...) { body using `param` }
// The table leads the marks' list, which is never empty then; the marks come after it.
#define RUNNER_TEST_P(name, ...)                                                                      \
  RUNNER_DETAIL_TEST_P(RUNNER_DETAIL_CAT(runner_test_p_, __COUNTER__), name, RUNNER_DETAIL_FIRST(__VA_ARGS__, _), \
                       __VA_ARGS__)

// TEST_T("name", types...) { body using `TypeParam` }
#define RUNNER_TEST_T(name, ...) RUNNER_DETAIL_TEST_T(RUNNER_DETAIL_CAT(runner_test_t_, __COUNTER__), name, __VA_ARGS__)

#ifndef RUNNER_NO_SHORT_MACROS
#define TEST_P(name, ...) RUNNER_TEST_P(name, __VA_ARGS__)
#define TEST_T(name, ...) RUNNER_TEST_T(name, __VA_ARGS__)
#endif
