// Compiled descriptions are read from wherever TERM and TERMINFO point, so the reader
// meets arbitrary bytes. It must reject or accept them without fault, accept only what
// the layout allows, and read back exactly what a well-formed file holds.
//
// Input: the first byte chooses the mode. Even: the rest is the file itself, handed to
// the reader in pieces whose sizes come from that byte. Odd: the rest describes
// capabilities, which are written as a well-formed file and must be read back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "term/capability_names.h"
#include "term/compiled_entry_writer.h"
#include "term/terminfo_reader.h"
#include "fuzz_check.h"

namespace {

// Serves the bytes in pieces of at most `piece` bytes, as a pipe or a slow disk might.
class MemorySource final : public ByteSource {
 public:
  MemorySource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}

  std::optional<std::size_t> read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, bytes_.size()});
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

bool same_entry(const TerminalEntry& a, const TerminalEntry& b) {
  return a.names == b.names && a.boolean_names() == b.boolean_names() && a.number_map() == b.number_map() &&
         a.string_map() == b.string_map();
}

void check_accepted(const TerminalEntry& entry, std::size_t file_size) {
  std::size_t names_bytes = 0;
  for (const std::string& name : entry.names) {
    require(is_valid_utf8(name) && name.find('|') == std::string::npos, "names are UTF-8 split at '|'");
    names_bytes += name.size() + 1;
  }
  require(!entry.names.empty() && names_bytes <= file_size, "names come from the file");
  for (const auto& number : entry.numbers) {
    require(number != 0xFFFFFFFFu, "an absent number is not stored");
  }
  for (std::size_t slot = 0; slot < kStringSlots; ++slot) {
    const std::optional<std::string_view> value = entry.string(slot);
    require(!value || value->size() <= file_size, "strings come from the table");
  }
}

// Reads capability values off the input: a slot and a value at a time.
class Cursor {
 public:
  explicit Cursor(std::string_view input) : input_(input) {}
  bool done() const { return input_.empty(); }
  std::uint8_t byte() {
    if (input_.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(input_.front());
    input_.remove_prefix(1);
    return value;
  }
  std::uint32_t number() { return byte() | byte() << 8 | byte() << 16 | std::uint32_t{byte()} << 24; }
  std::string text() {
    const std::size_t length = byte() % 32;
    std::string value(input_.substr(0, length));
    input_.remove_prefix(value.size());
    std::replace(value.begin(), value.end(), '\0', '\x01');
    return value;
  }

 private:
  std::string_view input_;
};

void round_trip(std::string_view input) {
  Cursor in(input);
  const bool wide = (in.byte() & 1) != 0;
  SlotValues values;
  while (!in.done()) {
    const std::uint8_t what = in.byte();
    const std::size_t slot = in.byte() | (in.byte() << 8);
    switch (what % 3) {
      case 0: values.booleans.insert(slot % kBooleanSlots); break;
      case 1: {
        const std::uint32_t mask = wide ? 0xFFFFFFFFu : 0xFFFFu;
        std::uint32_t value = in.number() & mask;
        if (value == mask) value = 0;  // all bits set means absent
        values.numbers[slot % kNumberSlots] = value;
        break;
      }
      default: values.strings[slot % kStringSlots] = in.text(); break;
    }
  }
  const std::string bytes = image_of(values, wide).bytes();
  MemorySource source(bytes, bytes.size());
  const ParsedEntry parsed = parse_compiled_entry(source);
  require(parsed.has_value(), "a well-formed file is accepted");
  check_accepted(*parsed, bytes.size());

  TerminalEntry expected;
  expected.names = {"fixture"};
  for (std::size_t slot : values.booleans) expected.booleans[slot] = true;
  for (const auto& [slot, value] : values.numbers) expected.numbers[slot] = value;
  for (const auto& [slot, value] : values.strings) expected.set_string(slot, value);
  require(same_entry(*parsed, expected), "a well-formed file reads back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) != 0) {
    round_trip(rest);
    return 0;
  }
  // Pieces of 1 to 64 bytes, or the whole file at once.
  const std::size_t piece = data[0] < 0x80 ? (data[0] >> 1) % 64 + 1 : rest.size() + 1;
  MemorySource source(rest, piece);
  const ParsedEntry parsed = parse_compiled_entry(source);
  if (parsed) check_accepted(*parsed, rest.size());

  // However the file is cut into reads, the verdict is the same.
  MemorySource whole(rest, rest.size() + 1);
  const ParsedEntry again = parse_compiled_entry(whole);
  require(parsed.has_value() == again.has_value() && (!parsed || same_entry(*parsed, *again)),
          "the verdict does not depend on how the file is cut into reads");
  return 0;
}
