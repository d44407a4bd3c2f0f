#pragma once

#include <runner/detail/registration.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The descriptors in a table of their names' hashes: finds two tests of one name without
// sorting, and a test by its name without comparing every other name with it. A record is
// read only where two hashes are equal.
class NameIndex {
 public:
  explicit NameIndex(std::span<const runner::detail::TestDescriptor> descriptors);

  // Whether two descriptors share a name; the index is built no further than the first
  // such pair, so find answers only when there is none.
  bool has_twins() const { return twins_; }
  // The index of the descriptor of that name.
  std::optional<std::uint32_t> find(std::string_view name) const;

  // Gives the table's memory back; find must not be asked after.
  void release();
  bool released() const { return small_.empty() && large_.empty(); }

 private:
  template <typename Slot>
  bool fill(std::vector<Slot>& table) const;
  template <typename Slot>
  std::optional<std::uint32_t> find_in(const std::vector<Slot>& table, std::string_view name) const;
  std::string_view name_of(std::size_t i) const;

  std::span<const runner::detail::TestDescriptor> descriptors_;
  // A slot holds a descriptor's index + 1, 0 when empty. Under 65,535 descriptors the
  // 16-bit table is used: the smaller, the fewer fresh pages it costs a start.
  std::vector<std::uint16_t> small_;
  std::vector<std::uint32_t> large_;
  bool twins_ = false;
};
