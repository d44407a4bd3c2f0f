#pragma once

#include <expected>

// A value or why there is none. Unlike std::expected, dropping one unlooked-at does not
// compile, so no error goes unseen because a caller forgot it.
template <typename T, typename E>
class [[nodiscard]] Result : public std::expected<T, E> {
 public:
  using std::expected<T, E>::expected;
  Result() = default;

  // std::expected's own comparison would take the other side for a plain value.
  friend bool operator==(const Result& a, const Result& b) {
    return static_cast<const std::expected<T, E>&>(a) == static_cast<const std::expected<T, E>&>(b);
  }
};
