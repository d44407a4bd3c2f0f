// Descriptions compiled by the system's own compiler (tic), and the ones installed.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "term/capability_expander.h"
#include "term/capability_names.h"
#include "term/colour_sequences.h"
#include "term/report_sink.h"
#include "support/map_environment.h"
#include "term/terminfo_locator.h"
#include "term/terminfo_reader.h"

namespace {

constexpr const char* kTic = "/usr/bin/tic";

// Compiles terminfo source text into `out` with tic.
void compile(const TempDir& dir, const std::string& source, const std::string& out) {
  RunOptions options;
  options.program = kTic;
  options.argv = {"tic", "-o", out, dir.write("source.terminfo", source)};
  const ProgramRun run = run_program(options);
  // ASSERT_TRUE leaves only this helper, not the calling test; the caller's own checks on the
  // entries it reads back stop it after a failed compile.
  ASSERT_TRUE(run.exited_with(0)) << "tic failed (is ncurses-bin installed?): " << run.err;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened yields an empty string, for which magic_of() returns 0, a value
  // matching neither format.
  text << in.rdbuf();
  return text.str();
}

std::uint16_t magic_of(const std::string& path) {
  const std::string bytes = read_text(path);
  if (bytes.size() < 2) return 0;
  // The first byte is the low one. Going through unsigned char keeps a byte of 0x80 or more from
  // being sign-extended into the upper bits.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) |
                                    static_cast<unsigned char>(bytes[1]) << 8);
}

std::string expand(const std::string& capability, std::vector<std::int32_t> params) {
  const auto expansion = expand_capability(capability, params);
  EXPECT_TRUE(expansion) << expansion.error();
  return expansion.value_or("<failed>");
}

// Obsolete capabilities that the compiler turns into others instead of storing.
bool compiler_keeps(std::string_view name) {
  return !name.starts_with("OT") && name != "meml" && name != "memu" && name != "box1";
}

}  // namespace

// Every capability name given a value of its own: the compiler puts each in the slot
// that our name lists give it. Booleans are spread over six descriptions, one bit of
// the slot number each.
TEST(RealEntryTest, NameListsMatchTheCompiler) {
  TempDir dir;
  std::string source = "fixture-all|every capability,\n";
  for (std::size_t slot = 0; slot < kNumberSlots; ++slot) {
    // Lines starting with a tab continue the description begun above, so all numbers and strings
    // end up in one entry. Each value carries its slot number, which shows exactly where a
    // misplaced name went.
    if (compiler_keeps(kNumberNames[slot])) source += "\t" + std::string(kNumberNames[slot]) + "#" + std::to_string(slot + 100) + ",\n";
  }
  for (std::size_t slot = 0; slot < kStringSlots; ++slot) {
    if (compiler_keeps(kStringNames[slot])) source += "\t" + std::string(kStringNames[slot]) + "=S" + std::to_string(slot) + "Z,\n";
  }
  // A boolean has no value to carry its slot, only presence, so presence in each of six
  // descriptions spells the slot in binary. Slot 5 is 101 in binary and goes into descriptions 0
  // and 2; slot 0 goes into none. Six bits reach up to slot 63.
  for (int bit = 0; bit < 6; ++bit) {
    source += "fixture-bit" + std::to_string(bit) + "|booleans with bit " + std::to_string(bit) + ",\n";
    for (std::size_t slot = 0; slot < kBooleanSlots; ++slot) {
      if ((slot >> bit & 1) != 0 && compiler_keeps(kBooleanNames[slot])) source += "\t" + std::string(kBooleanNames[slot]) + ",\n";
    }
  }
  compile(dir, source, dir / "tree");

  const ParsedEntry all = read_compiled_entry(dir / "tree/f/fixture-all");
  ASSERT_TRUE(all) << all.error();
  std::size_t checked = 0;
  for (std::size_t slot = 0; slot < kNumberSlots; ++slot) {
    if (!compiler_keeps(kNumberNames[slot])) continue;
    // The expected value comes from the slot in our list, while the entry's value was stored where
    // tic's own order put the name; a swapped pair of names therefore fails here.
    EXPECT_EQ(all->number_map().at(kNumberNames[slot]), slot + 100) << kNumberNames[slot];
    ++checked;
  }
  for (std::size_t slot = 0; slot < kStringSlots; ++slot) {
    if (!compiler_keeps(kStringNames[slot])) continue;
    EXPECT_EQ(all->string_map().at(kStringNames[slot]), "S" + std::to_string(slot) + "Z") << kStringNames[slot];
    ++checked;
  }
  // Guards against a loop that skips names it should test: 33 numbers and 394 strings must have
  // been compared.
  EXPECT_EQ(checked, 33u + 394u);

  std::vector<std::size_t> bits(kBooleanSlots, 0);
  for (int bit = 0; bit < 6; ++bit) {
    const ParsedEntry entry = read_compiled_entry(dir / ("tree/f/fixture-bit" + std::to_string(bit)));
    ASSERT_TRUE(entry) << entry.error();
    for (std::size_t slot = 0; slot < kBooleanSlots; ++slot) {
      // Puts the slot number together again, one bit from each description that lists the name.
      if (entry->boolean_names().contains(kBooleanNames[slot])) bits[slot] |= std::size_t{1} << bit;
    }
  }
  for (std::size_t slot = 0; slot < kBooleanSlots; ++slot) {
    if (compiler_keeps(kBooleanNames[slot])) {
      // Slot 0 is expected to stay 0, so for that name the check is that it turned up in no
      // description.
      EXPECT_EQ(bits[slot], slot) << kBooleanNames[slot];
    }
  }
}

TEST(RealEntryTest, CompiledFixtures) {
  TempDir dir;
  const std::string tree = dir / "tree";
  compile(dir, read_text(TEST_SOURCE_DIR "/term/colour-fixtures.terminfo"), tree);

  // The lookup sees only these variables, and "none" does not exist, so an installed description
  // cannot answer in place of the fixtures.
  const MapEnvironment environment{{"TERMINFO", tree}, {"TERMINFO_DIRS", dir / "none"}};
  const std::optional<std::string> colour_path = find_terminal_entry("fixture-colour", environment);
  ASSERT_TRUE(colour_path);
  // 256 colours fit a 16-bit number, so tic uses the older format here.
  EXPECT_EQ(magic_of(*colour_path), 0432);
  const ParsedEntry colour = read_compiled_entry(*colour_path);
  ASSERT_TRUE(colour) << colour.error();
  EXPECT_EQ(colour->names, (std::vector<std::string>{"fixture-colour", "a colour terminal for tests"}));
  EXPECT_EQ(colour->boolean_names(), (std::set<std::string_view>{"am", "bce", "xenl"}));
  EXPECT_EQ(colour->number_map(),
            (std::map<std::string_view, std::uint32_t>{{"cols", 80}, {"it", 8}, {"lines", 24}, {"colors", 256}}));
  EXPECT_EQ(colour_count(*colour), 256u);
  // The three colours take different branches of one setaf: the basic form for 2, the bright form
  // for 10 and the indexed form for 196.
  EXPECT_EQ(foreground_sequence(*colour, 256, 2), ColourSequence("\x1b[32m"));
  EXPECT_EQ(foreground_sequence(*colour, 256, 10), ColourSequence("\x1b[92m"));
  EXPECT_EQ(foreground_sequence(*colour, 256, 196), ColourSequence("\x1b[38;5;196m"));
  EXPECT_EQ(reset_sequence(*colour), ColourSequence("\x1b(B\x1b[m"));
  // The delay in the middle is passed through as text.
  EXPECT_EQ(expand(colour->string_map().at("flash"), {}), "\x1b[?5h$<100/>\x1b[?5l");
  // Row 4 and column 9 count from zero, the sequence from one, hence 5 and 10.
  EXPECT_EQ(expand(colour->string_map().at("cup"), {4, 9}), "\x1b[5;10H");

  const std::optional<std::string> direct_path = find_terminal_entry("fixture-direct", environment);
  ASSERT_TRUE(direct_path);
  // 16777216 is 2^24 and does not fit 16 bits, so this entry needs the format with 32-bit numbers.
  EXPECT_EQ(magic_of(*direct_path), 01036);
  const ParsedEntry direct = read_compiled_entry(*direct_path);
  ASSERT_TRUE(direct) << direct.error();
  EXPECT_EQ(direct->number_map().at("cols"), 80u);
  EXPECT_EQ(colour_count(*direct), 16777216u);
  // The colour is split into its bytes: 0x12, 0x34 and 0x56 are 18, 52 and 86. Small numbers such
  // as 2 still take the basic form.
  EXPECT_EQ(foreground_sequence(*direct, 16777216, 0x123456), ColourSequence("\x1b[38:2::18:52:86m"));
  EXPECT_EQ(foreground_sequence(*direct, 16777216, 2), ColourSequence("\x1b[32m"));

  const ParsedEntry mono = read_compiled_entry(*find_terminal_entry("fixture-mono", environment));
  ASSERT_TRUE(mono) << mono.error();
  // No colours does not mean no reset: the entry still supplies one.
  EXPECT_EQ(colour_count(*mono), 0u);
  EXPECT_EQ(reset_sequence(*mono), ColourSequence("\x1b[m"));
  // Only the first two parameters are given; the others read as 0 and add nothing to the sequence.
  EXPECT_EQ(expand(mono->string_map().at("sgr"), {1, 1}), "\x1b[0;7;4m");

  // A copy with TERM added, to go the whole way from the terminal's name to an open sink; the
  // count shows that the direct-colour entry was the one found.
  MapEnvironment with_term = environment;
  with_term.set("TERM", "fixture-direct");
  const ReportSink sink = open_report_sink(with_term);
  EXPECT_TRUE(sink.is_terminal());
  EXPECT_EQ(sink.colour_count(), 16777216u);
}

// The descriptions installed on this machine.
class InstalledEntryTest : public ::testing::TestWithParam<const char*> {};

TEST_P(InstalledEntryTest, ReadsAndExpands) {
  // Only the system directories are named, so TERMINFO settings of whoever runs the tests have no
  // effect.
  const MapEnvironment environment{{"TERMINFO_DIRS", "/lib/terminfo:/usr/share/terminfo"}};
  const std::optional<std::string> path = find_terminal_entry(GetParam(), environment);
  // All ship with Debian's ncurses-base, but for xterm-direct in ncurses-term; the README
  // lists both, so a missing one fails rather than passing unseen.
  ASSERT_TRUE(path) << GetParam() << " is not installed (Debian: ncurses-base, ncurses-term)";
  const ParsedEntry entry = read_compiled_entry(*path);
  ASSERT_TRUE(entry) << entry.error();
  ASSERT_FALSE(entry->names.empty());
  EXPECT_EQ(entry->names.front(), GetParam());
  const ColourSequence reset = reset_sequence(*entry);
  // Two levels to check: the outer one says whether the expansion succeeded, the inner one whether
  // the entry offers a reset at all.
  ASSERT_TRUE(reset) << reset.error();
  EXPECT_TRUE(reset->has_value());
  const std::uint32_t colours = colour_count(*entry);
  // The cap keeps xterm-direct from expanding all 16777216 colours; for an entry without colours
  // the loop does not run.
  for (std::uint32_t colour = 0; colour < std::min(colours, 256u); ++colour) {
    const ColourSequence foreground = foreground_sequence(*entry, colours, colour);
    // These must be ASSERTs, since the line after them dereferences both levels.
    ASSERT_TRUE(foreground) << colour << ": " << foreground.error();
    ASSERT_TRUE(foreground->has_value());
    EXPECT_TRUE((*foreground)->starts_with('\x1b')) << colour;
  }
  // Colour 2 exists only with enough colours; vt100 has none and is left out.
  if (colours >= 8) {
    EXPECT_EQ(foreground_sequence(*entry, colours, 2), ColourSequence("\x1b[32m"));
  }
  const std::string name = GetParam();
  // Exact counts are required for three names only; the other descriptions are held just to the
  // general checks above.
  if (name == "vt100") {
    EXPECT_EQ(colours, 0u);
  }
  if (name == "xterm-256color") {
    EXPECT_EQ(colours, 256u);
  }
  if (name == "xterm-direct") {
    EXPECT_EQ(magic_of(*path), 01036);
    EXPECT_EQ(colours, 16777216u);
  }
}

INSTANTIATE_TEST_SUITE_P(System, InstalledEntryTest,
                         ::testing::Values("xterm", "xterm-256color", "linux", "screen", "vt100",
                                           "xterm-direct"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "xterm-256color" becomes "xterm_256color".
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });
