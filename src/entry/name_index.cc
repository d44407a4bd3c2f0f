/*
 * Builds an open-addressing hash table over the descriptors and answers name lookups from it. The
 * constructor fills one of two tables, chosen by the descriptor count, and find repeats the same
 * choice. Both probe linearly from slot_of the hash, so they must agree on hash, mask and step.
 */
#include "entry/name_index.h"

#include "entry/descriptor_entry.h"

using runner::detail::TestDescriptor;

namespace {

// The descriptors' hashes are FNV-1a, whose low bits mix poorly: a table's slot takes them
// after every bit is folded in.
std::size_t slot_of(std::uint32_t hash) {
  hash ^= hash >> 16;
  hash *= 0x85ebca6bu;
  hash ^= hash >> 13;
  hash *= 0xc2b2ae35u;
  return hash ^ (hash >> 16);
}

}  // namespace

NameIndex::NameIndex(std::span<const TestDescriptor> descriptors) : descriptors_(descriptors) {
  // At most 65,534 descriptors come here, so the largest value stored, index + 1, is 65,534 and
  // fits in 16 bits.
  twins_ = descriptors.size() < 0xffff ? fill(small_) : fill(large_);
}

std::optional<std::uint32_t> NameIndex::find(std::string_view name) const {
  return descriptors_.size() < 0xffff ? find_in(small_, name) : find_in(large_, name);
}

void NameIndex::release() {
  // Swapping with an empty temporary frees the storage; clear() would keep the capacity.
  std::vector<std::uint16_t>().swap(small_);
  std::vector<std::uint32_t>().swap(large_);
}

std::string_view NameIndex::name_of(std::size_t i) const {
  return ::name_of(descriptors_[i].record());
}

template <typename Slot>
bool NameIndex::fill(std::vector<Slot>& table) const {
  // A power of two, so that `& (slots - 1)` wraps a probe, and at least twice the count, so that
  // an empty slot always ends it: 10 descriptors get 32 slots.
  std::size_t slots = 16;
  while (slots < 2 * descriptors_.size()) slots *= 2;
  table.assign(slots, 0);
  for (std::size_t i = 0; i < descriptors_.size(); ++i) {
    const std::uint32_t hash = descriptors_[i].name_hash;
    for (std::size_t slot = slot_of(hash) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      if (table[slot] == 0) {
        table[slot] = static_cast<Slot>(i + 1);
        break;
      }
      // Records are read only for names of one hash.
      const std::size_t other = table[slot] - 1u;
      if (descriptors_[other].name_hash == hash && name_of(other) == name_of(i)) return true;
    }
  }
  return false;
}

template <typename Slot>
std::optional<std::uint32_t> NameIndex::find_in(const std::vector<Slot>& table, std::string_view name) const {
  const std::size_t slots = table.size();
  const std::uint32_t hash = runner::detail::name_hash(name.data(), static_cast<std::uint32_t>(name.size()));
  // A name that is present lies before the first empty slot on its path, because fill placed it in
  // the first free one.
  for (std::size_t slot = slot_of(hash) & (slots - 1); table[slot] != 0; slot = (slot + 1) & (slots - 1)) {
    const std::size_t i = table[slot] - 1u;
    if (descriptors_[i].name_hash == hash && name_of(i) == name) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}
