#pragma once

// How a failed check shows the values it compared. runner::describe(value) gives the text:
//
//   true, 42, 0.30000000000000004, 'x', "text\n"       scalars, characters, strings
//   nullptr, 0x7ffd5c1a2b40                            null and other pointers
//   { 1, 2, 3 }   { "a": 1, "b": 2 }                   ranges and arrays, maps
//   (1, "one")   nullopt   3   monostate               pairs and tuples, optional, variant
//   15ms  2.5s  90min                                  std::chrono durations
//   nullptr   0x55d0c4e2a2b0 -> 42                     unique_ptr, shared_ptr and alike
//   2                                                  an enumeration without operator<<
//
// Anything else goes through operator<< when the type has one, and shows as {?} when it
// has none. This header does not include <ostream> (it costs every test file time): a
// type written only through a conversion to a number or a pointer is streamed where the
// file includes <ostream>, and shows as {?} where it does not. Ranges show their first
// 32 elements. Another way to show a type, even a library's, without an operator<< in its
// namespace: specialise runner::Show.
//
//   template <>
//   struct runner::Show<Money> {
//     static std::string text(const Money& m) { return std::to_string(m.cents) + " cents"; }
//   };
//
// A specialisation wins over every rule above, and may be partial
// (`template <typename T> struct runner::Show<Box<T>>`, or constrained through the second
// parameter with std::enable_if_t). Declare it before the check that shows the type.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace runner {

// Specialise with `static std::string text(const T&)` to choose how T is shown.
template <typename T, typename = void>
struct Show {
  using runner_unspecialised = void;
};

template <typename T>
std::string describe(const T& value);

namespace detail {

// Writes `object` through `print` into a string.
std::string stream_to_string(void (*print)(std::ostream&, const void*), const void* object);
std::string quote_text(std::string_view text);
std::string quote_char(char c);
// The shortest text that reads back as the same value: 0.1 and 0.30000000000000004.
std::string show_floating(double value);
std::string show_floating(float value);
std::string show_floating(long double value);
std::string show_address(const volatile void* address);
// "15ms", "2.5s", "3[1/50]s": a count and the unit its period names.
std::string show_duration(std::string count, long long num, long long den);

template <typename T, typename = void>
struct custom_show : std::true_type {};
template <typename T>
struct custom_show<T, std::void_t<typename Show<T>::runner_unspecialised>> : std::false_type {};

template <typename T, typename = void>
struct streamable : std::false_type {};
template <typename T>
struct streamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

template <typename T, typename = void>
struct range : std::false_type {};
template <typename T>
struct range<T, std::void_t<decltype(std::begin(std::declval<const T&>())), decltype(std::end(std::declval<const T&>()))>>
    : std::true_type {};

// Maps and multimaps, ordered or not: each element a key and its value.
template <typename T, typename = void>
struct map_like : std::false_type {};
template <typename T>
struct map_like<T, std::void_t<typename T::key_type, typename T::mapped_type>> : range<T> {};

template <typename T, typename = void>
struct tuple_like : std::false_type {};
template <typename T>
struct tuple_like<T, std::void_t<decltype(std::tuple_size<T>::value)>> : std::true_type {};

// std::chrono::duration, told by its shape so that showing values does not need <chrono>.
template <typename T, typename = void>
struct duration_like : std::false_type {};
template <typename T>
struct duration_like<T, std::void_t<typename T::rep, decltype(T::period::num), decltype(T::period::den),
                                    decltype(std::declval<const T&>().count())>> : std::true_type {};

// unique_ptr, shared_ptr and pointers made like them, told by their shape, without <memory>.
template <typename T, typename = void>
struct smart_pointer : std::false_type {};
template <typename T>
struct smart_pointer<T, std::void_t<typename T::element_type, decltype(std::declval<const T&>().get())>>
    : std::is_pointer<decltype(std::declval<const T&>().get())> {};

// std::optional, std::variant and their tags are told by their shape and name too: their
// headers cost every test file time to compile, and a file that shows them has them.
template <typename T, typename = void>
struct optional_like : std::false_type {};
template <typename T>
struct optional_like<T, std::void_t<typename T::value_type, decltype(std::declval<const T&>().has_value()),
                                    decltype(*std::declval<const T&>()), decltype(std::declval<T&>().reset())>>
    : std::true_type {};

template <typename T, typename = void>
struct variant_like : std::false_type {};
template <typename T>
struct variant_like<T, std::void_t<decltype(std::declval<const T&>().index()),
                                   decltype(std::declval<const T&>().valueless_by_exception())>> : std::true_type {};

// "std::nullopt_t" for std::nullopt_t, from the compiler's name of the function.
template <typename T>
constexpr std::string_view type_name() {
  constexpr std::string_view function = __PRETTY_FUNCTION__;
  constexpr std::string_view key = "T = ";
  constexpr std::size_t start = function.find(key) + key.size();
  return function.substr(start, function.find_first_of(";]", start) - start);
}

// Whether T is the standard library's type of this name (std::nullopt_t, or
// std::__1::nullopt_t where the library keeps an inline namespace).
template <typename T>
constexpr bool std_type_named(std::string_view name) {
  const std::string_view full = type_name<T>();
  return full.substr(0, 5) == "std::" && full.size() >= name.size() + 2 &&
         full.substr(full.size() - name.size()) == name && full.substr(full.size() - name.size() - 2, 2) == "::";
}

template <typename C>
constexpr bool char_like = std::is_same_v<std::remove_cv_t<C>, char>;

// A character array's text: up to its first NUL, never past its end.
template <typename C, std::size_t N>
std::string_view array_text(const C (&text)[N]) {
  std::size_t size = 0;
  while (size < N && text[size] != '\0') ++size;
  return std::string_view(text, size);
}

template <typename T, typename = void>
struct dereferenceable : std::false_type {};
template <typename T>
struct dereferenceable<T, std::void_t<decltype(*std::declval<const T&>())>> : std::true_type {};

template <typename T>
std::string describe_elements(const T& range) {
  std::string text = "{ ";
  std::size_t shown = 0;
  for (const auto& element : range) {
    if (shown == 32) {
      text += "..., ";
      break;
    }
    if constexpr (map_like<T>::value) {
      text += describe(element.first);
      text += ": ";
      text += describe(element.second);
    } else {
      text += describe(element);
    }
    text += ", ";
    ++shown;
  }
  if (shown == 0) return "{ }";
  text.resize(text.size() - 2);
  return text + " }";
}

template <typename T, std::size_t... I>
std::string describe_tuple(const T& value, std::index_sequence<I...>) {
  using std::get;
  std::string text = "(";
  ((text += (I == 0 ? "" : ", ") + describe(get<I>(value))), ...);
  return text + ")";
}

}  // namespace detail

template <typename T>
std::string describe(const T& value) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_volatile_v<T>) {
    // A copy reads the object once, and shows as its type without the qualifier.
    if constexpr (std::is_scalar_v<U>) {
      return describe(static_cast<U>(value));
    } else {
      return "{?}";
    }
  } else if constexpr (detail::custom_show<U>::value) {
    return Show<U>::text(value);
  } else if constexpr (std::is_same_v<U, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
    return "nullptr";
  } else if constexpr (std::is_same_v<U, char>) {
    return detail::quote_char(value);
  } else if constexpr (std::is_same_v<U, signed char> || std::is_same_v<U, unsigned char>) {
    return std::to_string(static_cast<int>(value));
  } else if constexpr (std::is_integral_v<U> && !detail::streamable<U>::value) {
    // wchar_t, char16_t, char32_t, which standard streams refuse: their code.
    return std::to_string(+value);
  } else if constexpr (std::is_floating_point_v<U>) {
    return detail::show_floating(value);
  } else if constexpr (std::is_array_v<U> && detail::char_like<std::remove_extent_t<U>>) {
    return detail::quote_text(detail::array_text(value));
  } else if constexpr (std::is_pointer_v<U> && detail::char_like<std::remove_pointer_t<U>>) {
    if (value == nullptr) return "nullptr";
    return detail::quote_text(std::string_view(value));
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return detail::quote_text(std::string_view(value));
  } else if constexpr (std::is_pointer_v<U> || std::is_member_pointer_v<U>) {
    if (value == nullptr) return "nullptr";
    if constexpr (std::is_member_pointer_v<U>) {
      return "a member pointer";
    } else if constexpr (std::is_function_v<std::remove_pointer_t<U>>) {
      return detail::show_address(reinterpret_cast<const void*>(value));
    } else {
      return detail::show_address(value);
    }
  } else if constexpr (std::is_enum_v<U> && !detail::streamable<U>::value) {
    return describe(static_cast<std::underlying_type_t<U>>(value));
  } else if constexpr (std::is_class_v<U> && detail::std_type_named<U>("nullopt_t")) {
    return "nullopt";
  } else if constexpr (std::is_class_v<U> && detail::std_type_named<U>("monostate")) {
    return "monostate";
  } else if constexpr (detail::optional_like<U>::value) {
    return value.has_value() ? describe(*value) : "nullopt";
  } else if constexpr (detail::variant_like<U>::value) {
    if (value.valueless_by_exception()) return "valueless";
    // Found by argument-dependent lookup: std::visit for std::variant.
    return visit([](const auto& alternative) { return describe(alternative); }, value);
  } else if constexpr (detail::duration_like<U>::value) {
    return detail::show_duration(describe(value.count()), static_cast<long long>(U::period::num),
                                 static_cast<long long>(U::period::den));
  } else if constexpr (detail::smart_pointer<U>::value) {
    if (value.get() == nullptr) return "nullptr";
    // Arrays (unique_ptr<T[]>) have no operator*, and show only where they start.
    if constexpr (detail::dereferenceable<U>::value) {
      return detail::show_address(value.get()) + " -> " + describe(*value);
    } else {
      return detail::show_address(value.get());
    }
  } else if constexpr (std::is_array_v<U>) {
    return detail::describe_elements(value);
  } else if constexpr (detail::streamable<U>::value) {
    return detail::stream_to_string(
        [](std::ostream& out, const void* object) { out << *static_cast<const U*>(object); }, &value);
  } else if constexpr (detail::range<U>::value) {
    return detail::describe_elements(value);
  } else if constexpr (detail::tuple_like<U>::value) {
    return detail::describe_tuple(value, std::make_index_sequence<std::tuple_size<U>::value>{});
  } else {
    return "{?}";
  }
}

}  // namespace runner
