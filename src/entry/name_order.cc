#include "entry/name_order.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "entry/descriptor_entry.h"

using runner::detail::TestDescriptor;

namespace {

// A program's names share long prefixes ("group::test_"), which a comparison sort
// would compare again at each of its steps; this sort looks at each name's byte at one
// depth at a time instead (three-way radix quicksort).
class NameOrder {
 public:
  explicit NameOrder(const TestDescriptor* descriptors) : descriptors_(descriptors) {}

  void sort(std::uint32_t* first, std::uint32_t* last, std::size_t depth) const {
    while (last - first > kFew) {
      const int pivot = byte_at(first[(last - first) / 2], depth);
      std::uint32_t* less = first;
      std::uint32_t* greater = last;
      for (std::uint32_t* next = first; next < greater;) {
        const int byte = byte_at(*next, depth);
        if (byte < pivot) {
          std::swap(*less++, *next++);
        } else if (byte > pivot) {
          std::swap(*next, *--greater);
        } else {
          ++next;
        }
      }
      struct Part {
        std::uint32_t* first;
        std::uint32_t* last;
        std::size_t depth;
      };
      Part parts[] = {{first, less, depth}, {less, greater, depth + 1}, {greater, last, depth}};
      if (pivot < 0) {
        // Names that ended here are equal.
        std::sort(less, greater, [&](std::uint32_t a, std::uint32_t b) { return defined_before(a, b); });
        parts[1].last = less;
      }
      // This loop goes on with the largest part and calls sort the others, which are at
      // most half as long, so the calls nest no deeper than the count's logarithm.
      const Part* largest = std::max_element(std::begin(parts), std::end(parts), [](const Part& a, const Part& b) {
        return a.last - a.first < b.last - b.first;
      });
      for (const Part& part : parts) {
        if (&part != largest) sort(part.first, part.last, part.depth);
      }
      first = largest->first;
      last = largest->last;
      depth = largest->depth;
    }
    std::sort(first, last, [&](std::uint32_t a, std::uint32_t b) {
      const int names = name(a).substr(depth).compare(name(b).substr(depth));
      return names != 0 ? names < 0 : defined_before(a, b);
    });
  }

 private:
  static constexpr std::ptrdiff_t kFew = 16;

  const runner::detail::TestRecord& record(std::uint32_t i) const { return descriptors_[i].record(); }
  std::string_view name(std::uint32_t i) const { return name_of(record(i)); }
  // The byte of the name at `depth`, or -1 past its end.
  int byte_at(std::uint32_t i, std::size_t depth) const {
    return depth < record(i).name_size ? static_cast<unsigned char>(record(i).name()[depth]) : -1;
  }
  bool defined_before(std::uint32_t a, std::uint32_t b) const {
    const int files = std::string_view(record(a).file(), record(a).file_size)
                          .compare(std::string_view(record(b).file(), record(b).file_size));
    return files != 0 ? files < 0 : record(a).line < record(b).line;
  }

  const TestDescriptor* descriptors_;
};

}  // namespace

void sort_by_name(std::span<std::uint32_t> order, const TestDescriptor* descriptors) {
  NameOrder(descriptors).sort(order.data(), order.data() + order.size(), 0);
}
