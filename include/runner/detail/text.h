#pragma once

// Text that checks build and pass to the library, without <string>: including it costs
// every test file more than the rest of the header together. The buffer belongs to the
// library, which grows and frees it; numbers, quotes and addresses are written there too.

#include <cstddef>
#include <iosfwd>
#include <type_traits>
#include <utility>

namespace runner::detail {

// A string of chars of any kind, told by its shape: std::string, std::string_view, and
// std::basic_string with another allocator or traits.
template <typename T, typename = void>
struct char_sequence : std::false_type {};
template <typename T>
struct char_sequence<T, std::void_t<typename T::traits_type::char_type, decltype(std::declval<const T&>().data()),
                                    decltype(std::declval<const T&>().size())>>
    : std::is_same<typename T::traits_type::char_type, char> {};

// A view of text that the caller keeps alive: a C string or a string of any kind.
struct TextRef {
  const char* data = "";
  std::size_t size = 0;

  constexpr TextRef() = default;
  constexpr TextRef(const char* text) : data(text), size(__builtin_strlen(text)) {}
  constexpr TextRef(const char* text, std::size_t length) : data(text), size(length) {}
  template <typename S, std::enable_if_t<char_sequence<S>::value, int> = 0>
  constexpr TextRef(const S& text) : data(text.data()), size(text.size()) {}
  TextRef(std::nullptr_t) = delete;

  constexpr bool empty() const { return size == 0; }
};

inline bool same_text(TextRef a, TextRef b) {
  return a.size == b.size && (a.size == 0 || __builtin_memcmp(a.data, b.data, a.size) == 0);
}

class Text {
 public:
  Text() = default;
  Text(const char* text) { append(text); }
  template <typename S, std::enable_if_t<char_sequence<S>::value, int> = 0>
  Text(const S& text) {
    append(text.data(), text.size());
  }
  Text(const Text& other) { append(other.data_, other.size_); }
  Text(Text&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  Text& operator=(Text other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~Text() {
    if (data_ != nullptr) release(data_);
  }

  void append(const char* text, std::size_t size);
  void append(TextRef text) { append(text.data, text.size); }
  void append(char c) { append(&c, 1); }
  Text& operator+=(TextRef text) {
    append(text.data, text.size);
    return *this;
  }
  Text& operator+=(char c) {
    append(&c, 1);
    return *this;
  }

  const char* data() const { return data_ == nullptr ? "" : data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  operator TextRef() const { return {data(), size_}; }

 private:
  static void release(char* data);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Written as it is wherever text is streamed, as GoogleTest's messages are.
template <typename Char, typename Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& out, const Text& text) {
  return out.write(text.data(), static_cast<decltype(out.width())>(text.size()));
}

// What the library writes for the templates that show values.
void write_signed(Text& out, long long value);
void write_unsigned(Text& out, unsigned long long value);
// The shortest text that reads back as the same value: 0.1 and 0.30000000000000004.
void write_floating(Text& out, double value);
void write_floating(Text& out, float value);
void write_floating(Text& out, long double value);
void write_quoted(Text& out, TextRef text);
void write_quoted(Text& out, char c);
void write_address(Text& out, const volatile void* address);
// "ms", "s", "[1/50]s": the unit a duration's period names, after its count.
void write_duration_unit(Text& out, long long num, long long den);
// Writes `object` through `print` and a string stream.
void write_streamed(Text& out, void (*print)(std::ostream&, const void*), const void* object);
// "std::runtime_error: what" for the exception being handled.
void write_current_exception(Text& out);

}  // namespace runner::detail
