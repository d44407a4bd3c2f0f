/*
 * Turns the fields of a CompiledEntryImage into the bytes of a compiled terminfo file, and builds
 * such images from slot values. bytes() writes the header, names, booleans, padding, numbers,
 * offsets and string table in the order a reader takes them; image_of() fills the fields so that
 * the result is well formed.
 */
#include "term/compiled_entry_writer.h"

namespace {

// Low byte first, whatever the host: 0432 is 0x011A and becomes 1A 01.
void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

std::int16_t count_of(std::optional<std::int16_t> stated, std::size_t actual) {
  // A stated count wins even when it contradicts the data, which is how malformed headers are
  // made.
  return stated ? *stated : static_cast<std::int16_t>(actual);
}

}  // namespace

std::string CompiledEntryImage::bytes() const {
  // The names size includes the terminating byte, hence the + 1.
  const std::int16_t names_count = count_of(names_size, names.size() + 1);
  const std::int16_t booleans_count = count_of(boolean_count, booleans.size());
  std::string out;
  put16(out, magic);
  put16(out, static_cast<std::uint16_t>(names_count));
  put16(out, static_cast<std::uint16_t>(booleans_count));
  put16(out, static_cast<std::uint16_t>(count_of(number_count, numbers.size())));
  put16(out, static_cast<std::uint16_t>(count_of(offset_count, offsets.size())));
  put16(out, static_cast<std::uint16_t>(count_of(table_size, table.size())));
  out += names;
  out += names_terminator;
  for (std::uint8_t flag : booleans) out += static_cast<char>(flag);
  // The padding follows the header's counts (-1 standing for 0), as a reader sees them.
  const auto effective = [](std::int16_t count) { return count == -1 ? 0 : count; };
  // Numbers start at an even offset: "fixture" takes 8 bytes with its terminator, so one boolean
  // makes 9 and calls for a padding byte.
  if ((effective(names_count) + effective(booleans_count)) % 2 != 0) out += padding;
  for (std::uint32_t number : numbers) {
    if (magic == kMagic32) {
      put32(out, number);
    } else {
      put16(out, number & 0xFFFF);
    }
  }
  for (std::uint16_t offset : offsets) put16(out, offset);
  out += table;
  out += extended;
  return out;
}

// Measured back from the end, so wrong header counts do not disturb it.
std::size_t CompiledEntryImage::table_start() const { return bytes().size() - table.size() - extended.size(); }

CompiledEntryImage image_of(const SlotValues& values, bool wide) {
  CompiledEntryImage image;
  image.magic = wide ? CompiledEntryImage::kMagic32 : CompiledEntryImage::kMagic16;
  const std::uint32_t absent = wide ? 0xFFFFFFFFu : 0xFFFFu;
  // Each array reaches just past the highest slot used; the gaps below it are marked absent.
  // Strings "ab" in slot 1 and "c" in slot 3 give the offsets 0xFFFF, 0, 0xFFFF, 3.
  if (!values.booleans.empty()) image.booleans.assign(*values.booleans.rbegin() + 1, 0);
  for (std::size_t slot : values.booleans) image.booleans[slot] = 1;
  if (!values.numbers.empty()) image.numbers.assign(values.numbers.rbegin()->first + 1, absent);
  for (const auto& [slot, value] : values.numbers) image.numbers[slot] = value;
  if (!values.strings.empty()) image.offsets.assign(values.strings.rbegin()->first + 1, 0xFFFF);
  for (const auto& [slot, value] : values.strings) {
    if (value.empty()) {
      image.offsets[slot] = 0xFFFE;
      continue;
    }
    // The offset must be taken before the text is appended.
    image.offsets[slot] = static_cast<std::uint16_t>(image.table.size());
    image.table += value;
    image.table += '\0';
  }
  return image;
}
