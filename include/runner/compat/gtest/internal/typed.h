/*
 * Turns typed-test macros into one registered test per pattern and type, during static
 * initialisation. Each registering macro defines a static bool whose initialiser calls an add
 * function; that function expands the type list and hands add_typed_test a suite name and a plain
 * function already bound to one type. TYPED_TEST reads two aliases that TYPED_TEST_SUITE made, so
 * the suite line has to come first. The pattern route runs in the order TYPED_TEST_P, REGISTER,
 * INSTANTIATE, and PatternRegistrar then calls TypedRegistrar once per pattern.
 */
#pragma once

// Typed tests: TYPED_TEST over the types of TYPED_TEST_SUITE ("Suite/0.Name"), and
// type-parameterised ones, TYPED_TEST_P patterns registered and then instantiated for a
// list of types ("Prefix/Suite/0.Name").

#include <string>
#include <vector>

#include <runner/compat/gtest/internal/test.h>
#include <runner/detail/dynamic_tests.h>

namespace testing {

template <class... Ts>
struct Types {};

namespace internal {

// A bare type counts as a list of one: int becomes Types<int>.
template <class T>
struct TypeList {
  using type = Types<T>;
};
// Without this case Types<int, char> would be wrapped again and give a single test whose TypeParam
// is the whole list.
template <class... Ts>
struct TypeList<Types<Ts...>> {
  using type = Types<Ts...>;
};

template <template <class> class... Tests>
struct Templates {};

// Names cases by index unless a name generator is given.
struct DefaultTypeNames {
  // T appears in no argument, so callers name it explicitly; a custom generator needs a static
  // GetName of the same shape.
  template <class T>
  static std::string GetName(int index) {
    return std::to_string(index);
  }
};

// Adds a test made at start for the harness to read.
void add_test(::runner::detail::DynamicTest test);
// The text kept for as long as the program runs.
const char* keep(const std::string& text);
// "a, b,c" into {"a", "b", "c"}.
std::vector<std::string> split_names(const char* names);

// The callers below pass a temporary as suite, so whatever is kept from it has to be copied.
void add_typed_test(const std::string& suite, const char* name, const char* file, unsigned line, void (*body)());

// Left undefined, so a List that is not a Types<...> fails to compile.
template <template <class> class Test, class List, class Namer>
struct TypedRegistrar;

template <template <class> class Test, class... Ts, class Namer>
struct TypedRegistrar<Test, Types<Ts...>, Namer> {
  static bool add(const char* prefix, const char* suite, const char* name, const char* file, unsigned line) {
    // The comma fold runs left to right, so index follows the list's order. Prefix "My", suite "S"
    // and types int, char give "My/S/0" and then "My/S/1".
    int index = 0;
    // TYPED_TEST passes an empty prefix, which must not leave a leading slash: "S/0", not "/S/0".
    const std::string lead = *prefix == '\0' ? std::string() : std::string(prefix) + "/";
    ((add_typed_test(lead + suite + "/" + Namer::template GetName<Ts>(index++), name, file, line, &run<Test<Ts>>)),
     ...);
    // The value only gives the macros' static bool something to be initialised with.
    return true;
  }
};

template <class Tests, class List, class Namer>
struct PatternRegistrar;

template <template <class> class... Tests, class List, class Namer>
struct PatternRegistrar<Templates<Tests...>, List, Namer> {
  static bool add(const char* prefix, const char* suite, const char* names, const char* file, unsigned line) {
    const std::vector<std::string> split = split_names(names);
    // Pairs the i-th template with the i-th name, which holds because REGISTER makes both from the
    // same argument list.
    std::size_t i = 0;
    ((TypedRegistrar<Tests, List, Namer>::add(prefix, suite, split_text(split, i++), file, line)), ...);
    return true;
  }
  // The split strings die when add returns, so the name is passed on as a kept copy.
  static const char* split_text(const std::vector<std::string>& split, std::size_t i) {
    return i < split.size() ? keep(split[i]) : "";
  }
};

}  // namespace internal
}  // namespace testing

#define GTEST_RUNNER_TYPES_(suite) gtest_type_params_##suite##_
#define GTEST_RUNNER_NAMER_(suite) gtest_type_names_##suite##_

// TYPED_TEST_SUITE(Suite, Types[, NameGenerator])
#define TYPED_TEST_SUITE(suite, ...)                                                                   \
  using GTEST_RUNNER_TYPES_(suite) = ::testing::internal::TypeList<GTEST_RUNNER_TYPED_FIRST_(__VA_ARGS__, _)>::type; \
  using GTEST_RUNNER_NAMER_(suite) = GTEST_RUNNER_TYPED_SECOND_(__VA_ARGS__, ::testing::internal::DefaultTypeNames, _)
#define TYPED_TEST_CASE(suite, ...) TYPED_TEST_SUITE(suite, __VA_ARGS__)
// The callers' extra trailing _ keeps the variadic part from being empty when only a type list is
// given. The preprocessor also splits at commas inside angle brackets, so a list of several types
// needs an alias: Types<int, char> would arrive as Types<int.
#define GTEST_RUNNER_TYPED_FIRST_(first, ...) first
// Callers append the default namer after their own arguments: (List, Default, _) picks Default,
// while (List, Mine, Default, _) picks Mine.
#define GTEST_RUNNER_TYPED_SECOND_(first, second, ...) second

// Ends in an open function definition, so the braces after the macro become TestBody. The base
// class depends on the type parameter, so a body reaches fixture members through this-> or
// TestFixture::.
#define TYPED_TEST(suite, name)                                                                          \
  template <class gtest_TypeParam_>                                                                      \
  class GTEST_TEST_CLASS_NAME_(suite, name) : public suite<gtest_TypeParam_> {                           \
   private:                                                                                              \
    using TestFixture = suite<gtest_TypeParam_>;                                                         \
    using TypeParam = gtest_TypeParam_;                                                                  \
    void TestBody() override;                                                                            \
  };                                                                                                     \
  [[maybe_unused]] static const bool gtest_runner_##suite##_##name##_ =                                  \
      ::testing::internal::TypedRegistrar<GTEST_TEST_CLASS_NAME_(suite, name), GTEST_RUNNER_TYPES_(suite), \
                                          GTEST_RUNNER_NAMER_(suite)>::add("", #suite, #name, __FILE__, __LINE__); \
  template <class gtest_TypeParam_>                                                                      \
  void GTEST_TEST_CLASS_NAME_(suite, name)<gtest_TypeParam_>::TestBody()

// A namespace per suite lets pattern classes carry the bare test name, so two suites may both have
// a test of that name.
#define GTEST_RUNNER_SUITE_NAMESPACE_(suite) gtest_suite_##suite##_

// Declares nothing; an empty argument stringises to "", whose size is 1, and fails the assertion.
#define TYPED_TEST_SUITE_P(suite) \
  static_assert(sizeof(#suite) > 1, "a typed test suite needs a name")
#define TYPED_TEST_CASE_P(suite) TYPED_TEST_SUITE_P(suite)

// Only defines the class template: the pattern yields no test until REGISTER lists it and
// INSTANTIATE supplies types.
#define TYPED_TEST_P(suite, name)                                             \
  namespace GTEST_RUNNER_SUITE_NAMESPACE_(suite) {                            \
  template <class gtest_TypeParam_>                                           \
  class name : public suite<gtest_TypeParam_> {                               \
   private:                                                                   \
    using TestFixture = suite<gtest_TypeParam_>;                              \
    using TypeParam = gtest_TypeParam_;                                       \
    void TestBody() override;                                                 \
  };                                                                          \
  }                                                                           \
  template <class gtest_TypeParam_>                                           \
  void GTEST_RUNNER_SUITE_NAMESPACE_(suite)::name<gtest_TypeParam_>::TestBody()

// Goes after the suite's patterns and once per suite, since it looks them up by bare name and
// defines a variable named after the suite. That pointer is constant-initialised, so it is ready
// when INSTANTIATE's initialiser reads it.
#define REGISTER_TYPED_TEST_SUITE_P(suite, ...)                                              \
  namespace GTEST_RUNNER_SUITE_NAMESPACE_(suite) {                                           \
  using gtest_AllTests_ = ::testing::internal::Templates<__VA_ARGS__>;                       \
  }                                                                                          \
  [[maybe_unused]] static const char* const gtest_registered_test_names_##suite##_ = #__VA_ARGS__
#define REGISTER_TYPED_TEST_CASE_P(suite, ...) REGISTER_TYPED_TEST_SUITE_P(suite, __VA_ARGS__)

// INSTANTIATE_TYPED_TEST_SUITE_P(Prefix, Suite, Types[, NameGenerator])
#define INSTANTIATE_TYPED_TEST_SUITE_P(prefix, suite, ...)                                                  \
  [[maybe_unused]] static const bool gtest_runner_##prefix##_##suite##_instantiated_ =                      \
      ::testing::internal::PatternRegistrar<                                                                \
          GTEST_RUNNER_SUITE_NAMESPACE_(suite)::gtest_AllTests_,                                            \
          ::testing::internal::TypeList<GTEST_RUNNER_TYPED_FIRST_(__VA_ARGS__, _)>::type,                  \
          GTEST_RUNNER_TYPED_SECOND_(__VA_ARGS__, ::testing::internal::DefaultTypeNames, _)>::add(#prefix, #suite, \
                                                                                    gtest_registered_test_names_##suite##_, \
                                                                                    __FILE__, __LINE__)
// Prefix and suite are both pasted into a variable's name, so instantiating one suite twice in the
// same scope takes two different prefixes.
#define INSTANTIATE_TYPED_TEST_CASE_P(prefix, suite, ...) INSTANTIATE_TYPED_TEST_SUITE_P(prefix, suite, __VA_ARGS__)
