/*
 * Checks the parser for compiled terminal descriptions, section by section: header, names,
 * booleans, numbers, string offsets and string table. Tests build a CompiledEntryImage from slot
 * values, alter single fields, turn it into bytes and feed these to parse_compiled_entry through
 * an in-memory source. Accepted entries are compared through their name-to-value maps, while
 * malformed ones must yield an error. The last tests read real files and throw random damage at
 * the parser.
 */
#include "term/terminfo_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "support/temp_dir.h"
#include "term/capability_names.h"
#include "term/compiled_entry_writer.h"

namespace {

// Memory handed out at most `chunk` bytes per read, as a pipe or a slow file would.
class MemorySource final : public ByteSource {
 public:
  // `chunk` must not be 0: a read would then return 0 bytes, which means the end of the input.
  explicit MemorySource(std::string bytes, std::size_t chunk = 8192)
      : bytes_(std::move(bytes)), chunk_(chunk) {}

  // Eight bytes with a chunk of 3 arrive as 3, 3, 2 and then 0. The position never passes the
  // size, so the subtraction cannot wrap around.
  std::optional<std::size_t> read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, chunk_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

// Each call starts a fresh source at position 0, so one byte string can be parsed repeatedly.
ParsedEntry parse(const std::string& bytes, std::size_t chunk = 8192) {
  MemorySource source(bytes, chunk);
  return parse_compiled_entry(source);
}

ParsedEntry parse(const CompiledEntryImage& image) { return parse(image.bytes()); }

// The baseline that many tests alter. Its boolean sits in slot 1, so the image has two boolean
// slots with the first one absent.
SlotValues colour_terminal() {
  SlotValues values;
  values.booleans = {1};
  values.numbers = {{0, 80}, {slot::kColors, 8}};
  values.strings = {{slot::kSgr0, "\x1b[m"}, {slot::kSetaf, "\x1b[3%p1%dm"}, {slot::kSetab, "\x1b[4%p1%dm"}};
  return values;
}

}  // namespace

// The pushed values land in the slots right after the last used ones, which are "pairs" for
// numbers and "pfxl" for strings. In a 16-bit number 0xFFFE is an ordinary 65534 and only 0xFFFF
// means absent. For an offset, 0xFFFE means present but empty and 0xFFFF absent. The doubled '|'
// produces an empty name.
TEST(TerminfoReaderTest, ReadsEverySection) {
  CompiledEntryImage image = image_of(colour_terminal());
  image.names = "fixture|fixture terminal||x";
  image.booleans.push_back(2);  // only 1 marks a boolean present
  image.numbers.push_back(0xFFFE);
  image.numbers.push_back(0xFFFF);
  image.offsets.push_back(0xFFFE);
  image.offsets.push_back(0xFFFF);
  const ParsedEntry entry = parse(image);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->names, (std::vector<std::string>{"fixture", "fixture terminal", "", "x"}));
  EXPECT_EQ(entry->boolean_names(), (std::set<std::string_view>{"am"}));
  EXPECT_EQ(entry->number_map(),
            (std::map<std::string_view, std::uint32_t>{{"cols", 80}, {"colors", 8}, {"pairs", 65534}}));
  const std::map<std::string_view, std::string> strings{
      {"sgr0", "\x1b[m"}, {"setaf", "\x1b[3%p1%dm"}, {"setab", "\x1b[4%p1%dm"}, {"pfxl", ""}};
  EXPECT_EQ(entry->string_map(), strings);
}

// With 32-bit numbers 0xFFFF is an ordinary 65535, so "pairs" must appear here although the same
// value means absent in the 16-bit form. 0xFFFFFFFE is the largest value that still counts as a
// number.
TEST(TerminfoReaderTest, ThirtyTwoBitNumbers) {
  SlotValues values;
  values.numbers = {{0, 0x10000}, {1, 0xFFFFFFFE}, {slot::kColors, 16777216}};
  CompiledEntryImage image = image_of(values, true);
  image.numbers.push_back(0xFFFF);  // all bits set only in the 16-bit form
  const ParsedEntry entry = parse(image);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->number_map(), (std::map<std::string_view, std::uint32_t>{
                                {"cols", 0x10000}, {"it", 0xFFFFFFFE}, {"colors", 16777216}, {"pairs", 0xFFFF}}));
}

// Numbers start at an even position. The names' closing 0 counts too: "a" with one boolean takes 2
// + 1 = 3 bytes and needs padding, while "ab" with one takes 3 + 1 = 4 and does not. A wrong
// decision would shift the numbers by a byte, which the colour count would reveal.
TEST(TerminfoReaderTest, PaddingByteOnlyWhenNamesAndBooleansAreOdd) {
  for (const std::string names : {"a", "ab"}) {
    for (std::size_t booleans : {0, 1, 2}) {
      CompiledEntryImage image = image_of(colour_terminal());
      image.names = names;
      image.booleans.assign(booleans, 1);
      const ParsedEntry entry = parse(image);
      ASSERT_TRUE(entry) << names << " " << booleans << ": " << entry.error();
      EXPECT_EQ(entry->number_map().at("colors"), 8u) << names << " " << booleans;
      EXPECT_EQ(entry->string_map().at("setaf"), "\x1b[3%p1%dm");
    }
  }
}

// The declared count is separate from the section's contents, so both are changed to keep the
// header and the bytes in step.
TEST(TerminfoReaderTest, CountOfMinusOneMeansNone) {
  CompiledEntryImage image = image_of(colour_terminal());
  image.booleans.clear();
  image.boolean_count = -1;
  image.numbers.clear();
  image.number_count = -1;
  const ParsedEntry entry = parse(image);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_TRUE(entry->boolean_names().empty());
  EXPECT_TRUE(entry->number_map().empty());
  // The sections after the two missing ones must still be found at the right place.
  EXPECT_EQ(entry->string_map().size(), 3u);

  image.offsets.clear();
  image.offset_count = -1;
  image.table_size = -1;
  // With no offsets there is nothing to look up, so bytes left in the file do not make the entry
  // invalid.
  image.table = "leftover bytes are never read";
  const ParsedEntry no_strings = parse(image);
  ASSERT_TRUE(no_strings) << no_strings.error();
  EXPECT_TRUE(no_strings->string_map().empty());
}

TEST(TerminfoReaderTest, NoStringOffsetsMeansTheTableIsNotRead) {
  CompiledEntryImage image = image_of(colour_terminal());
  image.offsets.clear();
  image.table.clear();
  image.table_size = 100;  // declared, but the file ends before it
  const ParsedEntry entry = parse(image);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_TRUE(entry->string_map().empty());
}

// These are the highest accepted counts; the rejection cases use 45, 40 and 415, one more than
// each. An offset of 0xFFFE makes a string present without needing any table bytes.
TEST(TerminfoReaderTest, CountsAtTheLimitsAreAccepted) {
  CompiledEntryImage image;
  image.booleans.assign(kBooleanSlots, 1);
  image.numbers.assign(kNumberSlots, 7);
  image.offsets.assign(kStringSlots, 0xFFFE);
  const ParsedEntry entry = parse(image);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->boolean_names().size(), kBooleanSlots);
  EXPECT_EQ(entry->boolean_names().count("OTxr"), 1u);
  EXPECT_EQ(entry->number_map().size(), kNumberSlots);
  EXPECT_EQ(entry->number_map().at("OTkn"), 7u);
  EXPECT_EQ(entry->string_map().size(), kStringSlots);
  EXPECT_EQ(entry->string_map().at("box1"), "");
}

// Each case damages one aspect of an otherwise good image, so a rejection can be traced to that
// aspect.
TEST(TerminfoReaderTest, Rejections) {
  struct Case {
    const char* what;
    void (*spoil)(CompiledEntryImage&);
  };
  // A count of -1 means none for the other sections, but the names need a real size, so both 0 and
  // -1 are refused there. The oversized sections are filled with absent values, which leaves the
  // count as the only fault. "\xED\xA0\x80" would encode U+D800, which UTF-8 forbids. 0xFFFD is
  // the highest offset without a special meaning. Declaring one table byte fewer cuts off the last
  // string's closing 0, and declaring one more asks for a byte that the file does not have.
  const Case cases[] = {
      {"unknown magic", [](CompiledEntryImage& i) { i.magic = 0433; }},
      {"byte-swapped magic", [](CompiledEntryImage& i) { i.magic = 0x1A01; }},
      {"negative names size", [](CompiledEntryImage& i) { i.names_size = -2; }},
      {"negative booleans count", [](CompiledEntryImage& i) { i.boolean_count = -2; }},
      {"negative numbers count", [](CompiledEntryImage& i) { i.number_count = -3; }},
      {"negative offsets count", [](CompiledEntryImage& i) { i.offset_count = -32768; }},
      {"negative table size", [](CompiledEntryImage& i) { i.table_size = -2; }},
      {"names size 0", [](CompiledEntryImage& i) { i.names_size = 0; }},
      {"names size -1", [](CompiledEntryImage& i) { i.names_size = -1; }},
      {"45 booleans", [](CompiledEntryImage& i) { i.booleans.assign(45, 0); }},
      {"40 numbers", [](CompiledEntryImage& i) { i.numbers.assign(40, 0xFFFF); }},
      {"415 strings", [](CompiledEntryImage& i) { i.offsets.assign(415, 0xFFFF); }},
      {"names not UTF-8", [](CompiledEntryImage& i) { i.names = "caf\xE9|x"; }},
      {"names with a surrogate", [](CompiledEntryImage& i) { i.names = "\xED\xA0\x80"; }},
      {"names not followed by 0", [](CompiledEntryImage& i) { i.names_terminator = '|'; }},
      {"offset at the table size",
       [](CompiledEntryImage& i) { i.offsets[slot::kSgr0] = static_cast<std::uint16_t>(i.table.size()); }},
      {"offset far past the table", [](CompiledEntryImage& i) { i.offsets[slot::kSgr0] = 0xFFFD; }},
      {"no 0 before the declared end",
       [](CompiledEntryImage& i) { i.table_size = static_cast<std::int16_t>(i.table.size() - 1); }},
      {"no 0 at all", [](CompiledEntryImage& i) { i.table.back() = 'm'; }},
      {"table shorter than declared",
       [](CompiledEntryImage& i) { i.table_size = static_cast<std::int16_t>(i.table.size() + 1); }},
  };
  for (const Case& c : cases) {
    CompiledEntryImage image = image_of(colour_terminal());
    // Without this check a broken baseline would let each case pass for the wrong reason.
    ASSERT_TRUE(parse(image)) << "unspoiled, for " << c.what;
    c.spoil(image);
    EXPECT_FALSE(parse(image)) << c.what;
  }
}

// Neither offset points into the table, so the missing 50 bytes do no harm. With a real offset the
// same shortfall is an error.
TEST(TerminfoReaderTest, TableShorterThanDeclaredIsFineWithoutRealOffsets) {
  CompiledEntryImage image;
  image.offsets = {0xFFFF, 0xFFFE};
  image.table_size = 50;
  const ParsedEntry entry = parse(image);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->string_map(), (std::map<std::string_view, std::string>{{"bel", ""}}));
}

// The length 6 is passed explicitly because the literal contains zeros and would otherwise end
// after "ab". Offset 1 starts inside the first string and gives "b". Offset 5 is the final 0
// itself, hence an empty value, and also the last valid offset in a table of 6 bytes.
TEST(TerminfoReaderTest, ValueEndsAtTheFirstZeroAndMayShareBytes) {
  CompiledEntryImage image;
  image.table = std::string("ab\0cd\0", 6);
  image.offsets = {0, 1, 3, 5};  // "ab", "b", "cd", ""
  const ParsedEntry entry = parse(image);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->string_map(), (std::map<std::string_view, std::string>{
                                {"cbt", "ab"}, {"bel", "b"}, {"cr", "cd"}, {"csr", ""}}));
}

// Only the names have to be UTF-8. String values are raw bytes for the terminal and must come
// through unchanged.
TEST(TerminfoReaderTest, StringValuesMayHoldAnyBytes) {
  SlotValues values;
  values.strings = {{slot::kSgr0, "\xFF\x80\x01\x1b"}};
  const ParsedEntry entry = parse(image_of(values));
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->string_map().at("sgr0"), "\xFF\x80\x01\x1b");
}

// Both number widths are cut at each length, because the numbers section differs in size and the
// table starts elsewhere.
TEST(TerminfoReaderTest, EveryTruncationBeforeTheTableIsRejected) {
  for (const bool wide : {false, true}) {
    CompiledEntryImage image = image_of(colour_terminal(), wide);
    // Four letters, the closing 0 and two booleans make 7 bytes, so the cuts also fall on the
    // padding byte.
    image.names = "odds";  // with two boolean slots: a padding byte
    const std::string bytes = image.bytes();
    const std::size_t table_start = image.table_start();
    for (std::size_t length = 0; length < table_start; ++length) {
      EXPECT_FALSE(parse(bytes.substr(0, length))) << "wide " << wide << ", cut at " << length;
    }
    // Inside the table the entry is rejected because its strings have real offsets.
    for (std::size_t length = table_start; length < bytes.size(); ++length) {
      EXPECT_FALSE(parse(bytes.substr(0, length))) << "wide " << wide << ", cut at " << length;
    }
    // Shows that the rejections above come from the cuts and not from the image.
    EXPECT_TRUE(parse(bytes));
  }
}

TEST(TerminfoReaderTest, ExtendedCapabilitiesAfterTheTableAreIgnored) {
  CompiledEntryImage image = image_of(colour_terminal());
  // Six header-like bytes and seven letters make 13; the explicit length keeps the zeros among
  // them.
  image.extended = std::string("\x01\x00\x02\x00\x03\x00garbage", 13);
  const ParsedEntry entry = parse(image);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->string_map().size(), 3u);
}

// Names of 10000 bytes cannot arrive in one read of at most 8192, and the string table is larger
// than three such reads. Chunks of 1 and 7 bytes also split two-byte values between reads, so the
// parser has to go on reading until it has what it needs.
TEST(TerminfoReaderTest, LargeEntryAcrossBufferRefillsAndShortReads) {
  SlotValues values;
  values.numbers = {{slot::kColors, 256}};
  for (std::size_t slot = 0; slot < 300; ++slot) {
    // Values differ from slot to slot, so a mix-up would show. Slot 299 gives 299 % 26 = 13, the
    // letter 'N', followed by "299".
    values.strings[slot] = std::string(90, static_cast<char>('A' + slot % 26)) + std::to_string(slot);
  }
  CompiledEntryImage image = image_of(values);
  image.names = std::string(10000, 'n');
  const std::string bytes = image.bytes();
  ASSERT_GT(image.table.size(), 3 * 8192u);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{8192}}) {
    MemorySource source(bytes, chunk);
    const ParsedEntry entry = parse_compiled_entry(source);
    ASSERT_TRUE(entry) << "chunk " << chunk << ": " << entry.error();
    EXPECT_EQ(entry->names, std::vector<std::string>{image.names});
    EXPECT_EQ(entry->string_map().at(kStringNames[299]), std::string(90, 'N') + "299");
    EXPECT_EQ(entry->string_map().size(), 300u);
    EXPECT_EQ(entry->number_map().at("colors"), 256u);
  }
}

// A missing file, a directory and an empty file must all come back as an error.
TEST(TerminfoReaderTest, ReadsFilesAndRejectsWhatCannotBeRead) {
  TempDir dir;
  const std::string good = dir.write("x/xfixture", image_of(colour_terminal()).bytes());
  const ParsedEntry entry = read_compiled_entry(good);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->string_map().at("setaf"), "\x1b[3%p1%dm");
  EXPECT_FALSE(read_compiled_entry(dir / "missing"));
  EXPECT_FALSE(read_compiled_entry(dir / "x"));  // a directory: the read fails
  EXPECT_FALSE(read_compiled_entry(dir.write("empty", "")));
}

// Random damage to good entries: the reader must neither crash nor read out of bounds
// (the sanitizer build checks), and what it accepts must obey the format's limits.
TEST(TerminfoReaderTest, DamagedEntriesNeverBreakTheReader) {
  // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  const std::string pristine[] = {image_of(colour_terminal()).bytes(), image_of(colour_terminal(), true).bytes()};
  for (int round = 0; round < 20000; ++round) {
    // Even rounds damage the 16-bit form and odd rounds the 32-bit one.
    std::string bytes = pristine[round % 2];
    const int damage = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < damage; ++i) {
      const std::size_t at = random() % bytes.size();
      // Overwrites a byte, cuts the rest off or inserts a byte. The last two also shift or remove
      // the sections that follow, so the header no longer matches them.
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes.resize(at); break;
        default: bytes.insert(at, 1, static_cast<char>(random())); break;
      }
      // A cut at position 0 leaves nothing, and the next round of damage would then take a
      // remainder by zero.
      if (bytes.empty()) break;
    }
    // The chunk ranges from 1 to 16; adding 1 keeps it from being 0, which would look like an
    // empty file.
    const ParsedEntry entry = parse(bytes, 1 + random() % 16);
    // Rejection is a fine result here; the limits below apply only to what was accepted.
    if (!entry) continue;
    EXPECT_LE(entry->boolean_names().size(), kBooleanSlots);
    EXPECT_LE(entry->number_map().size(), kNumberSlots);
    EXPECT_LE(entry->string_map().size(), kStringSlots);
    for (const auto& [name, value] : entry->string_map()) {
      EXPECT_EQ(value.find('\0'), std::string::npos) << name;
      // Values may share table bytes, so together they can exceed the input, but a single one
      // cannot be longer than it.
      EXPECT_LE(value.size(), bytes.size());
    }
  }
}
