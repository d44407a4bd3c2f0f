#pragma once

// Matchers: checks that say in words what a value should be, for CHECK_THAT and
// REQUIRE_THAT and for CHECK_THROWS_WITH. Include this header where you use them.
//
//   CHECK_THAT(greeting, StartsWith("Hello") && !ContainsSubstring("error"));
//   CHECK_THAT(ids, UnorderedElementsAre(3, 1, 2));
//   CHECK_THAT(ratio, WithinRel(0.25, 1e-6));
//   REQUIRE_THAT(rows, SizeIs(Gt(0u))) << "from " << path;
//
//   a.cc:9: CHECK_THAT(ratio, WithinRel(0.25, 1e-6)) failed
//     value: 0.2500004
//     expected: is within 1e-06 relative to 0.25
//
// Names follow GoogleTest's and Catch2's, in namespace runner::matchers (also reachable
// as runner::):
//   strings    ContainsSubstring(s), StartsWith(s), EndsWith(s), EqualsIgnoringCase(s),
//              MatchesRegex(re) (the whole text), ContainsRegex(re) (a part of it;
//              ECMAScript syntax)
//   ranges     Contains(v), Each(m), ElementsAre(v...), UnorderedElementsAre(v...),
//              SizeIs(n), IsEmpty()
//   values     Eq(v), Ne(v), Lt(v), Le(v), Gt(v), Ge(v), Predicate(f, "what f means")
//   floats     WithinAbs(target, margin), WithinRel(target, fraction),
//              WithinULP(target, steps): NaN matches nothing; an infinity only itself
//   any        a && b, a || b, !a
// Where a matcher takes a value v, it may take a matcher instead: Contains(Gt(3)).
//
// A matcher of your own: a type derived from runner::MatcherBase with
//
//   struct IsEven : runner::MatcherBase {
//     bool match(int n) const { return n % 2 == 0; }
//     std::string describe() const { return "is even"; }
//   };
//
// `describe` completes "expected: ..."; runner::describe(value) shows a value in it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <runner/check.h>

namespace runner {

// The base of every matcher; it lets &&, || and ! find them.
struct MatcherBase {};

namespace detail {

// Descriptions are built by appending: g++ 12 at -O3 takes a literal prepended to a
// temporary string for an overlapping copy, a false -Wrestrict in a consumer's build.
inline std::string joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text.append(part.data(), part.size());
  return text;
}

template <typename T>
constexpr bool is_matcher = std::is_base_of_v<MatcherBase, T>;

bool text_equals_ignoring_case(std::string_view a, std::string_view b);
// Whether `text` matches `pattern` whole (or, with `whole` false, has a part that does).
bool regex_matches(const std::string& pattern, std::string_view text, bool whole);

template <typename T>
using stored_t = std::conditional_t<std::is_convertible_v<const T&, std::string_view> && !std::is_class_v<T>,
                                    std::string, std::decay_t<T>>;

template <typename Op>
constexpr const char* relation_words() {
  if constexpr (std::is_same_v<Op, Equal>) return "equals ";
  else if constexpr (std::is_same_v<Op, NotEqual>) return "does not equal ";
  else if constexpr (std::is_same_v<Op, Less>) return "is less than ";
  else if constexpr (std::is_same_v<Op, LessEqual>) return "is at most ";
  else if constexpr (std::is_same_v<Op, Greater>) return "is greater than ";
  else return "is at least ";
}

}  // namespace detail

namespace matchers {

// Compares with a value by == (or !=, <, <=, >, >=), as CHECK compares.
template <typename Op, typename T>
struct RelationMatcher : MatcherBase {
  T expected;
  template <typename V>
  bool match(const V& value) const { return Op::apply(value, expected); }
  std::string describe() const { return detail::relation_words<Op>() + runner::describe(expected); }
};

template <typename T> RelationMatcher<detail::Equal, detail::stored_t<T>> Eq(const T& v) { return {{}, v}; }
template <typename T> RelationMatcher<detail::NotEqual, detail::stored_t<T>> Ne(const T& v) { return {{}, v}; }
template <typename T> RelationMatcher<detail::Less, detail::stored_t<T>> Lt(const T& v) { return {{}, v}; }
template <typename T> RelationMatcher<detail::LessEqual, detail::stored_t<T>> Le(const T& v) { return {{}, v}; }
template <typename T> RelationMatcher<detail::Greater, detail::stored_t<T>> Gt(const T& v) { return {{}, v}; }
template <typename T> RelationMatcher<detail::GreaterEqual, detail::stored_t<T>> Ge(const T& v) { return {{}, v}; }

}  // namespace matchers

namespace detail {

// A matcher as it is, and any other value as a matcher that equals it.
template <typename T>
auto as_matcher(const T& value) {
  if constexpr (is_matcher<T>) {
    return value;
  } else {
    return matchers::Eq(value);
  }
}
template <typename T>
using matcher_t = decltype(as_matcher(std::declval<const T&>()));

template <typename T>
struct Held {
  T value;
};

template <typename M>
std::string describe_all(const M& matchers) {
  std::string text;
  std::apply(
      [&](const auto&... each) { ((text.append(text.empty() ? "" : ", ").append(each.describe())), ...); },
      matchers);
  return detail::joined({"(", text, ")"});
}

}  // namespace detail

namespace matchers {

template <typename A, typename B>
struct AndMatcher : MatcherBase {
  A a;
  B b;
  template <typename V>
  bool match(const V& value) const { return a.match(value) && b.match(value); }
  std::string describe() const { return detail::joined({"(", a.describe(), ") and (", b.describe(), ")"}); }
};

template <typename A, typename B>
struct OrMatcher : MatcherBase {
  A a;
  B b;
  template <typename V>
  bool match(const V& value) const { return a.match(value) || b.match(value); }
  std::string describe() const { return detail::joined({"(", a.describe(), ") or (", b.describe(), ")"}); }
};

template <typename A>
struct NotMatcher : MatcherBase {
  A a;
  template <typename V>
  bool match(const V& value) const { return !a.match(value); }
  std::string describe() const { return detail::joined({"not (", a.describe(), ")"}); }
};

// ---- strings -------------------------------------------------------------------------

enum class TextRelation { Contains, StartsWith, EndsWith, EqualsIgnoringCase, MatchesRegex, ContainsRegex };

struct TextMatcher : MatcherBase {
  TextRelation relation;
  std::string text;

  bool match(std::string_view value) const {
    switch (relation) {
      case TextRelation::Contains: return value.find(text) != std::string_view::npos;
      case TextRelation::StartsWith: return value.substr(0, text.size()) == text;
      case TextRelation::EndsWith:
        return value.size() >= text.size() && value.substr(value.size() - text.size()) == text;
      case TextRelation::EqualsIgnoringCase: return detail::text_equals_ignoring_case(value, text);
      case TextRelation::MatchesRegex: return detail::regex_matches(text, value, true);
      case TextRelation::ContainsRegex: return detail::regex_matches(text, value, false);
    }
    return false;
  }
  std::string describe() const {
    const std::string shown = runner::describe(text);
    switch (relation) {
      case TextRelation::Contains: return detail::joined({"contains ", shown});
      case TextRelation::StartsWith: return detail::joined({"starts with ", shown});
      case TextRelation::EndsWith: return detail::joined({"ends with ", shown});
      case TextRelation::EqualsIgnoringCase: return detail::joined({"equals ", shown, " ignoring case"});
      case TextRelation::MatchesRegex: return detail::joined({"matches the regular expression ", shown});
      case TextRelation::ContainsRegex: return detail::joined({"contains a match of the regular expression ", shown});
    }
    return shown;
  }
};

inline TextMatcher ContainsSubstring(std::string_view text) { return {{}, TextRelation::Contains, std::string(text)}; }
inline TextMatcher StartsWith(std::string_view text) { return {{}, TextRelation::StartsWith, std::string(text)}; }
inline TextMatcher EndsWith(std::string_view text) { return {{}, TextRelation::EndsWith, std::string(text)}; }
inline TextMatcher EqualsIgnoringCase(std::string_view text) {
  return {{}, TextRelation::EqualsIgnoringCase, std::string(text)};
}
inline TextMatcher MatchesRegex(std::string_view pattern) {
  return {{}, TextRelation::MatchesRegex, std::string(pattern)};
}
inline TextMatcher ContainsRegex(std::string_view pattern) {
  return {{}, TextRelation::ContainsRegex, std::string(pattern)};
}

// ---- ranges --------------------------------------------------------------------------

template <typename M>
struct ContainsMatcher : MatcherBase {
  M element;
  template <typename R>
  bool match(const R& range) const {
    for (const auto& each : range) {
      if (element.match(each)) return true;
    }
    return false;
  }
  std::string describe() const { return detail::joined({"contains an element that ", element.describe()}); }
};

template <typename M>
struct EachMatcher : MatcherBase {
  M element;
  template <typename R>
  bool match(const R& range) const {
    for (const auto& each : range) {
      if (!element.match(each)) return false;
    }
    return true;
  }
  std::string describe() const { return detail::joined({"has only elements that ", element.describe()}); }
};

template <typename M>
struct SizeMatcher : MatcherBase {
  M size;
  template <typename R>
  bool match(const R& range) const {
    return size.match(static_cast<std::size_t>(std::distance(std::begin(range), std::end(range))));
  }
  std::string describe() const { return detail::joined({"has a size that ", size.describe()}); }
};

struct EmptyMatcher : MatcherBase {
  template <typename R>
  bool match(const R& range) const { return std::begin(range) == std::end(range); }
  std::string describe() const { return "is empty"; }
};

template <typename... M>
struct ElementsMatcher : MatcherBase {
  std::tuple<M...> elements;
  bool any_order;

  template <typename R>
  bool match(const R& range) const {
    // Elements made as they are read (vector<bool>, views) are kept as copies; a Held
    // wrapper, so that a vector of them is never vector<bool>.
    using Element = decltype(*std::begin(range));
    using Value = std::decay_t<Element>;
    std::vector<detail::Held<Value>> copies;
    std::vector<const Value*> values;
    if constexpr (std::is_lvalue_reference_v<Element>) {
      for (const auto& each : range) values.push_back(&each);
    } else {
      for (auto&& each : range) copies.push_back({each});
      for (const auto& copy : copies) values.push_back(&copy.value);
    }
    if (values.size() != sizeof...(M)) return false;
    if (!any_order) {
      std::size_t at = 0;
      return std::apply([&](const auto&... each) { return (each.match(*values[at++]) && ...); }, elements);
    }
    // Which values each matcher accepts, then a pairing that gives each matcher its
    // own value (augmenting paths: a greedy pairing can miss one that exists).
    std::vector<std::vector<bool>> accepts;
    std::apply(
        [&](const auto&... each) {
          (accepts.push_back([&] {
             std::vector<bool> row;
             for (const auto* value : values) row.push_back(each.match(*value));
             return row;
           }()),
           ...);
        },
        elements);
    std::vector<std::size_t> owner(values.size(), sizeof...(M));
    for (std::size_t m = 0; m < sizeof...(M); ++m) {
      std::vector<bool> seen(values.size(), false);
      if (!assign(m, accepts, owner, seen)) return false;
    }
    return true;
  }

  std::string describe() const {
    return std::string(any_order ? "has elements in any order " : "has elements in order ") +
           detail::describe_all(elements);
  }

 private:
  static bool assign(std::size_t m, const std::vector<std::vector<bool>>& accepts, std::vector<std::size_t>& owner,
                     std::vector<bool>& seen) {
    for (std::size_t v = 0; v < owner.size(); ++v) {
      if (!accepts[m][v] || seen[v]) continue;
      seen[v] = true;
      if (owner[v] == sizeof...(M) || assign(owner[v], accepts, owner, seen)) {
        owner[v] = m;
        return true;
      }
    }
    return false;
  }
};

template <typename T>
ContainsMatcher<detail::matcher_t<T>> Contains(const T& element) { return {{}, detail::as_matcher(element)}; }
template <typename M>
EachMatcher<M> Each(const M& element) {
  static_assert(detail::is_matcher<M>, "Each takes a matcher: Each(Gt(0)), Each(Eq(1))");
  return {{}, element};
}
template <typename T>
SizeMatcher<detail::matcher_t<T>> SizeIs(const T& size) { return {{}, detail::as_matcher(size)}; }
inline EmptyMatcher IsEmpty() { return {}; }
template <typename... T>
ElementsMatcher<detail::matcher_t<T>...> ElementsAre(const T&... elements) {
  return {{}, {detail::as_matcher(elements)...}, false};
}
template <typename... T>
ElementsMatcher<detail::matcher_t<T>...> UnorderedElementsAre(const T&... elements) {
  return {{}, {detail::as_matcher(elements)...}, true};
}

// ---- predicates ----------------------------------------------------------------------

template <typename F>
struct PredicateMatcher : MatcherBase {
  F predicate;
  std::string description;
  template <typename V>
  bool match(const V& value) const { return static_cast<bool>(predicate(value)); }
  std::string describe() const { return description; }
};

template <typename F>
PredicateMatcher<F> Predicate(F predicate, std::string description = "satisfies the predicate") {
  return {{}, std::move(predicate), std::move(description)};
}

// ---- floating point ------------------------------------------------------------------

enum class Tolerance { Absolute, Relative, Ulps };

struct FloatMatcher : MatcherBase {
  double target;
  double margin;
  Tolerance kind;
  bool as_float;  // ULPs counted in float's steps

  template <typename V>
  bool match(const V& value) const {
    static_assert(std::is_arithmetic_v<V>, "a floating-point matcher takes a number");
    const double v = static_cast<double>(value);
    if (std::isnan(v) || std::isnan(target)) return false;
    if (v == target) return true;  // also the one way an infinity matches
    if (std::isinf(v) || std::isinf(target)) return false;
    switch (kind) {
      case Tolerance::Absolute: return std::fabs(v - target) <= margin;
      case Tolerance::Relative: return std::fabs(v - target) <= margin * std::fmax(std::fabs(v), std::fabs(target));
      case Tolerance::Ulps: return ulps_apart(v, target) <= static_cast<std::uint64_t>(margin);
    }
    return false;
  }

  std::string describe() const {
    switch (kind) {
      case Tolerance::Absolute: return detail::joined({"is within ", runner::describe(margin), " of ", shown_target()});
      case Tolerance::Relative: return detail::joined({"is within ", runner::describe(margin), " relative to ", shown_target()});
      case Tolerance::Ulps:
        return detail::joined({"is within ", std::to_string(static_cast<std::uint64_t>(margin)), " ULPs of ", shown_target()});
    }
    return shown_target();
  }

 private:
  std::string shown_target() const {
    return as_float ? runner::describe(static_cast<float>(target)) : runner::describe(target);
  }
  // Steps between two finite numbers of one type: their bits, ordered as integers.
  std::uint64_t ulps_apart(double a, double b) const {
    if (as_float) return distance(ordered(static_cast<float>(a)), ordered(static_cast<float>(b)));
    return distance(ordered(a), ordered(b));
  }
  template <typename F>
  static std::int64_t ordered(F value) {
    using Bits = std::conditional_t<sizeof(F) == 4, std::int32_t, std::int64_t>;
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Negative numbers count down from zero, so -0.0 and 0.0 are one number.
    return bits < 0 ? -static_cast<std::int64_t>(bits & std::numeric_limits<Bits>::max()) : bits;
  }
  static std::uint64_t distance(std::int64_t a, std::int64_t b) {
    return a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                 : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
  }
};

inline FloatMatcher WithinAbs(double target, double margin) { return {{}, target, margin, Tolerance::Absolute, false}; }
inline FloatMatcher WithinRel(double target, double fraction = std::numeric_limits<double>::epsilon() * 100) {
  return {{}, target, fraction, Tolerance::Relative, false};
}
inline FloatMatcher WithinRel(float target) {
  return {{}, target, std::numeric_limits<float>::epsilon() * 100, Tolerance::Relative, true};
}
inline FloatMatcher WithinULP(double target, std::uint64_t steps) {
  return {{}, target, static_cast<double>(steps), Tolerance::Ulps, false};
}
inline FloatMatcher WithinULP(float target, std::uint64_t steps) {
  return {{}, target, static_cast<double>(steps), Tolerance::Ulps, true};
}

}  // namespace matchers

using namespace matchers;

template <typename A, typename B, typename = std::enable_if_t<detail::is_matcher<A> && detail::is_matcher<B>>>
matchers::AndMatcher<A, B> operator&&(const A& a, const B& b) {
  return {{}, a, b};
}
template <typename A, typename B, typename = std::enable_if_t<detail::is_matcher<A> && detail::is_matcher<B>>>
matchers::OrMatcher<A, B> operator||(const A& a, const B& b) {
  return {{}, a, b};
}
template <typename A, typename = std::enable_if_t<detail::is_matcher<A>>>
matchers::NotMatcher<A> operator!(const A& a) {
  return {{}, a};
}

namespace detail {

template <typename T, typename M>
Outcome evaluate_that(const T& value, const M& matcher) {
  static_assert(is_matcher<M>, "CHECK_THAT takes a matcher (<runner/matchers.h>) after the value");
  if (matcher.match(value)) return {true, {}};
  return {false, detail::joined({"value: ", runner::describe(value), "\n  expected: ", matcher.describe()})};
}

}  // namespace detail
}  // namespace runner

#define RUNNER_DETAIL_THAT(macro, end_test, value, ...)                                  \
  RUNNER_DETAIL_OUTCOME(macro, end_test, #value ", " #__VA_ARGS__,                      \
                        ::runner::detail::evaluate_that(value, [&] {                     \
                          using namespace ::runner::matchers;                            \
                          return __VA_ARGS__;                                            \
                        }()))

// CHECK_THAT(value, matcher): matchers may be named without runner::.
#define RUNNER_CHECK_THAT(value, ...) RUNNER_DETAIL_THAT("CHECK_THAT", false, value, __VA_ARGS__)
#define RUNNER_REQUIRE_THAT(value, ...) RUNNER_DETAIL_THAT("REQUIRE_THAT", true, value, __VA_ARGS__)

#ifndef RUNNER_NO_SHORT_MACROS
#define CHECK_THAT(value, ...) RUNNER_CHECK_THAT(value, __VA_ARGS__)
#define REQUIRE_THAT(value, ...) RUNNER_REQUIRE_THAT(value, __VA_ARGS__)
#endif

