#include "entry/name_index.h"

#include <cstring>

using runner::detail::TestDescriptor;

namespace {

// Eight bytes at a time: a listing pays for this besides its sort.
std::uint64_t name_hash(std::string_view text) {
  const std::size_t size = text.size();
  std::uint64_t hash = size * 0x9e3779b97f4a7c15u;
  const auto mix = [&](std::uint64_t word) {
    hash = (hash ^ word) * 0xff51afd7ed558ccdu;
    hash ^= hash >> 32;
  };
  for (; text.size() > sizeof(std::uint64_t); text.remove_prefix(sizeof(std::uint64_t))) {
    std::uint64_t word;
    std::memcpy(&word, text.data(), sizeof word);
    mix(word);
  }
  std::uint64_t tail = 0;
  if (size >= sizeof tail) {
    // The last eight bytes, some of them mixed in already.
    std::memcpy(&tail, text.data() + text.size() - sizeof tail, sizeof tail);
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) tail |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  mix(tail);
  // A product's low bits see only the factors' low bits: the table's slot takes them
  // after the high ones are folded in.
  hash = (hash ^ (hash >> 29)) * 0xc4ceb9fe1a85ec53u;
  return hash ^ (hash >> 32);
}

}  // namespace

NameIndex::NameIndex(std::span<const TestDescriptor> descriptors) : descriptors_(descriptors) {
  twins_ = descriptors.size() < 0xffff ? fill(small_) : fill(large_);
}

std::optional<std::uint32_t> NameIndex::find(std::string_view name) const {
  return descriptors_.size() < 0xffff ? find_in(small_, name) : find_in(large_, name);
}

void NameIndex::release() {
  std::vector<std::uint16_t>().swap(small_);
  std::vector<std::uint32_t>().swap(large_);
}

std::string_view NameIndex::name_of(std::size_t i) const {
  const runner::detail::TestRecord& record = *descriptors_[i].record;
  return std::string_view(record.name(), record.name_size);
}

template <typename Slot>
bool NameIndex::fill(std::vector<Slot>& table) const {
  std::size_t slots = 16;
  while (slots < 2 * descriptors_.size()) slots *= 2;
  table.assign(slots, 0);
  for (std::size_t i = 0; i < descriptors_.size(); ++i) {
    const std::string_view text = name_of(i);
    for (std::size_t slot = name_hash(text) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      if (table[slot] == 0) {
        table[slot] = static_cast<Slot>(i + 1);
        break;
      }
      if (name_of(table[slot] - 1u) == text) return true;
    }
  }
  return false;
}

template <typename Slot>
std::optional<std::uint32_t> NameIndex::find_in(const std::vector<Slot>& table, std::string_view name) const {
  const std::size_t slots = table.size();
  for (std::size_t slot = name_hash(name) & (slots - 1); table[slot] != 0; slot = (slot + 1) & (slots - 1)) {
    if (name_of(table[slot] - 1u) == name) return static_cast<std::uint32_t>(table[slot] - 1u);
  }
  return std::nullopt;
}
