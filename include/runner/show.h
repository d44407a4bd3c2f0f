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
// has none. This header includes neither <ostream> nor <string> (they cost every test
// file time): a type written only through a conversion to a number or a pointer is
// streamed where the file includes <ostream>, and shows as {?} where it does not; calling
// describe, which returns a std::string, needs <string>. Ranges show their first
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
#include <type_traits>
#include <utility>

#include <runner/detail/text.h>

namespace runner {

// Specialise with `static std::string text(const T&)` to choose how T is shown.
template <typename T, typename = void>
struct Show {
  using runner_unspecialised = void;
};

namespace detail {

template <typename T, typename = void>
struct custom_show : std::true_type {};
template <typename T>
struct custom_show<T, std::void_t<typename Show<T>::runner_unspecialised>> : std::false_type {};

template <typename T, typename = void>
struct streamable : std::false_type {};
template <typename T>
struct streamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

// What a range-for loop takes: begin and end as members, or found next to the type.
template <typename T, typename = void>
struct member_range : std::false_type {};
template <typename T>
struct member_range<T, std::void_t<decltype(std::declval<const T&>().begin()), decltype(std::declval<const T&>().end())>>
    : std::true_type {};
template <typename T, typename = void>
struct free_range : std::false_type {};
template <typename T>
struct free_range<T, std::void_t<decltype(begin(std::declval<const T&>())), decltype(end(std::declval<const T&>()))>>
    : std::true_type {};
template <typename T>
struct range : std::bool_constant<member_range<T>::value || free_range<T>::value> {};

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

// Whether T is the standard library's type of this name (std::nullopt_t, or
// std::__1::nullopt_t where the library keeps an inline namespace), read from the
// compiler's name of the function: "... [with T = std::nullopt_t]".
template <typename T>
constexpr bool std_type_named(const char* name) {
  const char* function = __PRETTY_FUNCTION__;
  std::size_t start = 0;
  while (!(function[start] == 'T' && function[start + 1] == ' ' && function[start + 2] == '=' &&
           function[start + 3] == ' ')) {
    ++start;
  }
  start += 4;
  std::size_t end = start;
  while (function[end] != ';' && function[end] != ']' && function[end] != '\0') ++end;
  const std::size_t length = __builtin_strlen(name);
  if (end - start < 5 || end - start < length + 2) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    if (function[start + i] != "std::"[i]) return false;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (function[end - length + i] != name[i]) return false;
  }
  return function[end - length - 1] == ':' && function[end - length - 2] == ':';
}

template <typename C>
constexpr bool char_like = std::is_same_v<std::remove_cv_t<C>, char>;

// A character array's text: up to its first NUL, never past its end.
template <typename C, std::size_t N>
TextRef array_text(const C (&text)[N]) {
  std::size_t size = 0;
  while (size < N && text[size] != '\0') ++size;
  return TextRef(text, size);
}

template <typename T, typename = void>
struct dereferenceable : std::false_type {};
template <typename T>
struct dereferenceable<T, std::void_t<decltype(*std::declval<const T&>())>> : std::true_type {};

template <typename T>
void write_value(Text& out, const T& value);

template <typename T>
void write_elements(Text& out, const T& range) {
  std::size_t shown = 0;
  for (const auto& element : range) {
    if (shown == 32) {
      out += ", ...";
      break;
    }
    out += shown == 0 ? "{ " : ", ";
    if constexpr (map_like<T>::value) {
      write_value(out, element.first);
      out += ": ";
      write_value(out, element.second);
    } else {
      write_value(out, element);
    }
    ++shown;
  }
  out += shown == 0 ? "{ }" : " }";
}

template <typename T, std::size_t... I>
void write_tuple(Text& out, const T& value, std::index_sequence<I...>) {
  using std::get;
  out += '(';
  ((out += (I == 0 ? "" : ", "), write_value(out, get<I>(value))), ...);
  out += ')';
}

template <typename T>
void write_value(Text& out, const T& value) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_volatile_v<T>) {
    // A copy reads the object once, and shows as its type without the qualifier.
    if constexpr (std::is_scalar_v<U>) {
      write_value(out, static_cast<U>(value));
    } else {
      out += "{?}";
    }
  } else if constexpr (custom_show<U>::value) {
    out += TextRef(Show<U>::text(value));
  } else if constexpr (std::is_same_v<U, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
    out += "nullptr";
  } else if constexpr (std::is_same_v<U, char>) {
    write_quoted(out, value);
  } else if constexpr (std::is_integral_v<U>) {
    // Other character types show their code, as standard streams cannot write them all.
    if constexpr (std::is_signed_v<decltype(+value)>) {
      write_signed(out, +value);
    } else {
      write_unsigned(out, +value);
    }
  } else if constexpr (std::is_floating_point_v<U>) {
    write_floating(out, value);
  } else if constexpr (std::is_array_v<U> && char_like<std::remove_extent_t<U>>) {
    write_quoted(out, array_text(value));
  } else if constexpr (std::is_pointer_v<U> && char_like<std::remove_pointer_t<U>>) {
    if (value == nullptr) {
      out += "nullptr";
    } else {
      write_quoted(out, TextRef(value));
    }
  } else if constexpr (char_sequence<U>::value) {
    write_quoted(out, TextRef(value));
  } else if constexpr (std::is_pointer_v<U> || std::is_member_pointer_v<U>) {
    if (value == nullptr) {
      out += "nullptr";
    } else if constexpr (std::is_member_pointer_v<U>) {
      out += "a member pointer";
    } else if constexpr (std::is_function_v<std::remove_pointer_t<U>>) {
      write_address(out, reinterpret_cast<const void*>(value));
    } else {
      write_address(out, value);
    }
  } else if constexpr (std::is_enum_v<U> && !streamable<U>::value) {
    write_value(out, static_cast<std::underlying_type_t<U>>(value));
  } else if constexpr (std::is_class_v<U> && std_type_named<U>("nullopt_t")) {
    out += "nullopt";
  } else if constexpr (std::is_class_v<U> && std_type_named<U>("monostate")) {
    out += "monostate";
  } else if constexpr (optional_like<U>::value) {
    if (value.has_value()) {
      write_value(out, *value);
    } else {
      out += "nullopt";
    }
  } else if constexpr (variant_like<U>::value) {
    if (value.valueless_by_exception()) {
      out += "valueless";
    } else {
      // Found by argument-dependent lookup: std::visit for std::variant.
      visit([&out](const auto& alternative) { write_value(out, alternative); }, value);
    }
  } else if constexpr (duration_like<U>::value) {
    write_value(out, value.count());
    write_duration_unit(out, static_cast<long long>(U::period::num), static_cast<long long>(U::period::den));
  } else if constexpr (smart_pointer<U>::value) {
    if (value.get() == nullptr) {
      out += "nullptr";
    } else {
      write_address(out, value.get());
      // Arrays (unique_ptr<T[]>) have no operator*, and show only where they start.
      if constexpr (dereferenceable<U>::value) {
        out += " -> ";
        write_value(out, *value);
      }
    }
  } else if constexpr (std::is_array_v<U>) {
    write_elements(out, value);
  } else if constexpr (streamable<U>::value) {
    write_streamed(out, [](std::ostream& stream, const void* object) { stream << *static_cast<const U*>(object); },
                   &value);
  } else if constexpr (range<U>::value) {
    write_elements(out, value);
  } else if constexpr (tuple_like<U>::value) {
    write_tuple(out, value, std::make_index_sequence<std::tuple_size<U>::value>{});
  } else {
    out += "{?}";
  }
}

// std::string, named where it is declared but not defined, until describe is called.
template <typename T>
struct string_for {
  using type = std::string;
};

}  // namespace detail

// The text a failed check shows for `value`. Needs <string> where it is called.
template <typename T>
typename detail::string_for<T>::type describe(const T& value) {
  detail::Text text;
  detail::write_value(text, value);
  return typename detail::string_for<T>::type(text.data(), text.size());
}

}  // namespace runner
