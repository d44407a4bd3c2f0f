/*
 * Decodes a compiled terminfo file into a TerminalEntry in one forward pass. The header's counts
 * fix the size of the sections that follow: names, booleans, numbers, string offsets and string
 * table. Sections must be consumed in that order, because the reader cannot go back. The first
 * inconsistency ends the parse with a reason, and the partly filled entry is dropped. Files and
 * other sources reach the parser through the same ByteSource interface.
 */
#include "term/terminfo_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/utf8.h"
#include "term/capability_names.h"

namespace {

// Octal: 0432 is 0x011A, stored as bytes 1A 01, and 01036 is 0x021E, stored as 1E 02.
constexpr std::uint16_t kMagic16 = 0432;  // numbers stored in 16 bits
constexpr std::uint16_t kMagic32 = 01036;  // numbers stored in 32 bits
constexpr std::uint16_t kAbsentString = 0xFFFF;
constexpr std::uint16_t kEmptyString = 0xFFFE;

std::unexpected<std::string> reject(const char* reason) { return std::unexpected<std::string>(reason); }

// Hands out the source's bytes in order through one fixed buffer.
class BufferedReader {
 public:
  explicit BufferedReader(ByteSource& source) : source_(source) {}

  // Copies up to `size` bytes to `out`; fewer only when the source has ended.
  std::size_t take(char* out, std::size_t size) {
    std::size_t copied = 0;
    while (copied < size) {
      // A refill happens only when the buffer is used up, since it overwrites the buffer from the
      // start.
      if (begin_ == end_ && !refill()) break;
      const std::size_t chunk = std::min(size - copied, end_ - begin_);
      std::memcpy(out + copied, buffer_ + begin_, chunk);
      begin_ += chunk;
      copied += chunk;
    }
    return copied;
  }

  // On a short read the bytes are already consumed, so a failure cannot be retried. A size of 0
  // succeeds without touching the source.
  bool take_exactly(char* out, std::size_t size) { return take(out, size) == size; }

  // `width` must be at most 4, the size of the local array. Bytes are combined from the last to
  // the first: 1A 01 becomes 0x01 shifted left by 8, then 0x1A, which is 0x011A.
  std::optional<std::uint32_t> little_endian(std::size_t width) {
    unsigned char bytes[4];
    if (!take_exactly(reinterpret_cast<char*>(bytes), width)) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes[i];
    return value;
  }

 private:
  bool refill() {
    // Once the source has ended or failed it is not read again.
    if (ended_) return false;
    const std::optional<std::size_t> got = source_.read(buffer_, sizeof buffer_);
    if (!got || *got == 0) {
      ended_ = true;  // a read error counts as the end of the file
      return false;
    }
    begin_ = 0;
    end_ = *got;
    return true;
  }

  ByteSource& source_;
  char buffer_[8192];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

// Owns the descriptor and closes it on destruction; copying is deleted because two owners would
// close it twice.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::optional<std::size_t> read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      // A read interrupted by a signal is repeated. Other errors, including EAGAIN from a
      // non-blocking descriptor, are reported as read errors.
      if (errno != EINTR) return std::nullopt;
    }
  }

 private:
  int fd_;
};

// Gives one more part than there are bars, so "a|b" yields two names and an empty string yields
// one empty name.
std::vector<std::string> split_names(std::string_view names) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t bar = names.find('|');
    parts.emplace_back(names.substr(0, bar));
    if (bar == std::string_view::npos) return parts;
    names.remove_prefix(bar + 1);
  }
}

}  // namespace

ParsedEntry parse_compiled_entry(ByteSource& source) {
  BufferedReader in(source);
  const std::optional<std::uint32_t> magic = in.little_endian(2);
  if (!magic) return reject("file ends in the magic number");
  if (*magic != kMagic16 && *magic != kMagic32) return reject("unknown magic number");
  const std::size_t number_width = *magic == kMagic32 ? 4 : 2;

  std::size_t counts[5];
  for (std::size_t& count : counts) {
    const std::optional<std::uint32_t> raw = in.little_endian(2);
    if (!raw) return reject("file ends in the header");
    // Counts are signed 16-bit values. FFFF is -1 and means an absent section, so it becomes 0;
    // FFFE is -2 and is rejected.
    const auto value = static_cast<std::int16_t>(*raw);
    if (value < -1) return reject("negative count in the header");
    count = value == -1 ? 0 : static_cast<std::size_t>(value);
  }
  const auto [names_size, boolean_count, number_count, offset_count, table_size] = counts;
  if (names_size == 0) return reject("no names");
  // These limits keep the slot loops below inside the entry's fixed-size arrays.
  if (boolean_count > kBooleanSlots) return reject("too many booleans");
  if (number_count > kNumberSlots) return reject("too many numbers");
  if (offset_count > kStringSlots) return reject("too many strings");

  TerminalEntry entry;
  // names_size includes the closing NUL, which is read separately below. The earlier test for 0
  // keeps this subtraction from wrapping.
  std::string names(names_size - 1, '\0');
  if (!in.take_exactly(names.data(), names.size())) return reject("file ends in the names");
  if (!is_valid_utf8(names)) return reject("names are not UTF-8");
  entry.names = split_names(names);
  char terminator;
  if (!in.take_exactly(&terminator, 1)) return reject("file ends in the names");
  if (terminator != '\0') return reject("names not terminated");

  for (std::size_t slot = 0; slot < boolean_count; ++slot) {
    char flag;
    if (!in.take_exactly(&flag, 1)) return reject("file ends in the booleans");
    // Only the value 1 marks a boolean as present; other byte values leave it false.
    entry.booleans[slot] = flag == 1;
  }
  // Numbers start at an even file offset. The header is 12 bytes, so only names and booleans
  // decide: 7 + 44 = 51 is odd and one padding byte is skipped.
  if ((names_size + boolean_count) % 2 == 1) {
    char padding;
    if (!in.take_exactly(&padding, 1)) return reject("file ends in the padding");
  }

  // Absent numbers have all bits set at the width in use, so FFFF is absent in a 16-bit file but
  // 65535 in a 32-bit one.
  const std::uint32_t absent_number = number_width == 4 ? 0xFFFFFFFFu : 0xFFFFu;
  for (std::size_t slot = 0; slot < number_count; ++slot) {
    const std::optional<std::uint32_t> value = in.little_endian(number_width);
    if (!value) return reject("file ends in the numbers");
    if (*value != absent_number) entry.numbers[slot] = *value;
  }

  // With no offsets nothing can refer to the string table, so it is left unread and every string
  // stays absent.
  if (offset_count == 0) return entry;
  std::string offset_bytes(2 * offset_count, '\0');
  if (!in.take_exactly(offset_bytes.data(), offset_bytes.size())) {
    return reject("file ends in the string offsets");
  }
  // One byte past the declared table: a NUL for the empty values to point at.
  std::string table(table_size + 1, '\0');
  // A short table is not rejected yet: it matters only if some slot points into it, which the loop
  // checks.
  const std::size_t table_held = in.take(table.data(), table_size);
  std::array<std::int32_t, kStringSlots> offsets;
  offsets.fill(TerminalEntry::kAbsent);
  for (std::size_t slot = 0; slot < offset_count; ++slot) {
    // Going through unsigned char prevents sign extension: bytes 05 01 give 0x0105, or 261.
    const auto offset = static_cast<std::uint16_t>(
        static_cast<unsigned char>(offset_bytes[2 * slot]) |
        static_cast<unsigned char>(offset_bytes[2 * slot + 1]) << 8);
    if (offset == kAbsentString) continue;
    if (offset == kEmptyString) {
      // Index table_size is the extra NUL, so the capability is present with an empty value.
      offsets[slot] = static_cast<std::int32_t>(table_size);
      continue;
    }
    if (table_held < table_size) return reject("file ends in the string table");
    if (offset >= table_size) return reject("string offset past the table");
    // The search stops at the declared end and leaves out the extra NUL, so a last value without
    // its own terminator is rejected.
    if (std::memchr(table.data() + offset, '\0', table_size - offset) == nullptr) {
      return reject("string not terminated in the table");
    }
    offsets[slot] = offset;
  }
  entry.adopt_string_table(std::move(table), offsets);
  return entry;
}

ParsedEntry read_compiled_entry(const std::string& path) {
  // The path may name a FIFO or a device: never wait for a writer or for data, a read
  // that would have to wait counts as a read error and rejects the file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return reject("cannot open the file");
  // `file` takes over the descriptor and closes it when this function returns, whether or not the
  // parse succeeds.
  FileSource file(fd);
  return parse_compiled_entry(file);
}
