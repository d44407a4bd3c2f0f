/*
 * Checks how a report sink is chosen from the environment and what it then writes. The first tests
 * store compiled entries in a temporary directory and let open_report_sink go from TERM to a
 * candidate path, to a parsed entry, to a terminal or plain sink. The later ones build a
 * ReportSink directly over a string or a recording output, so that the exact bytes and the order
 * of calls can be compared. A sink keeps its first error as its status, and after that nothing
 * more reaches the output.
 */
#include "term/report_sink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "term/compiled_entry_writer.h"
#include "support/map_environment.h"
#include "term/fallback_entry.h"

namespace {

// `wide` selects 32-bit numbers in the image. A count such as 16777216 needs it, because the
// 16-bit form cannot hold more than 65535.
std::string colour_entry(std::uint32_t colors, bool wide = false) {
  SlotValues values;
  values.numbers = {{slot::kColors, colors}};
  values.strings = {{slot::kSgr0, "\x1b[m"}, {slot::kSetaf, "\x1b[3%p1%dm"}, {slot::kSetab, "\x1b[4%p1%dm"}};
  return image_of(values, wide).bytes();
}

// The system's directories stay out of the search: only `dir` is searched.
MapEnvironment isolated(const TempDir& dir, const char* term) {
  // TERMINFO_DIRS must be set even though it names a directory that is not created: left unset,
  // the home and system directories would join the search.
  return MapEnvironment{{"TERM", term}, {"TERMINFO", dir.path()}, {"TERMINFO_DIRS", dir / "none"}};
}

}  // namespace

TEST(ReportSinkTest, TerminalSinkFromTheDescription) {
  TempDir dir;
  dir.write("f/fix8", colour_entry(8));
  dir.write("f/fix-direct", colour_entry(16777216, true));
  const ReportSink eight = open_report_sink(isolated(dir, "fix8"));
  EXPECT_TRUE(eight.is_terminal());
  EXPECT_EQ(eight.colour_count(), 8u);
  const ReportSink direct = open_report_sink(isolated(dir, "fix-direct"));
  EXPECT_TRUE(direct.is_terminal());
  EXPECT_EQ(direct.colour_count(), 16777216u);
}

TEST(ReportSinkTest, PlainSinkAndTheMinttyFallback) {
  TempDir dir;
  // Cut to 20 bytes, the file still exists and is found, but parsing it fails. It therefore tests
  // a rejected description, where "unknown" tests a missing one.
  dir.write("f/fix-bad", colour_entry(8).substr(0, 20));
  struct Case {
    std::optional<std::string> term;
    std::optional<std::string> msyscon;
    bool terminal;
  };
  // The fallback needs a readable TERM, which may be empty, no usable description, and MSYSCON
  // equal to "mintty.exe" to the last character: a trailing space or a missing ".exe" gives the
  // plain sink.
  const Case cases[] = {
      {std::nullopt, "mintty.exe", false},
      {"\xFF", "mintty.exe", false},  // TERM not UTF-8: no fallback either
      {"unknown", std::nullopt, false},
      {"unknown", "mintty", false},
      {"unknown", "mintty.exe ", false},
      {"unknown", "mintty.exe", true},
      {"", "mintty.exe", true},
      {"", std::nullopt, false},
      {"fix-bad", std::nullopt, false},
      {"fix-bad", "mintty.exe", true},
  };
  for (const Case& c : cases) {
    MapEnvironment environment{{"TERMINFO", dir.path()}, {"TERMINFO_DIRS", dir / "none"}};
    // Set only when present, so that an unset variable and an empty one stay different cases: with
    // mintty.exe, an unset TERM gives the plain sink and an empty one the fallback.
    if (c.term) environment.set("TERM", *c.term);
    if (c.msyscon) environment.set("MSYSCON", *c.msyscon);
    const ReportSink sink = open_report_sink(environment);
    const std::string what = c.term.value_or("<unset>") + " / " + c.msyscon.value_or("<unset>");
    EXPECT_EQ(sink.is_terminal(), c.terminal) << what;
    // The fallback entry has 8 colours; a plain sink reports 0.
    EXPECT_EQ(sink.colour_count(), c.terminal ? 8u : 0u) << what;
  }
}

TEST(ReportSinkTest, RejectedFirstCandidateHidesAGoodLaterOne) {
  TempDir dir;
  // A damaged file in the first directory ends the search, since candidates are chosen by
  // existence and not by content. The intact copy in the second directory is never tried.
  dir.write("first/f/fix", colour_entry(8).substr(0, 30));
  dir.write("later/f/fix", colour_entry(8));
  const ReportSink sink = open_report_sink(MapEnvironment{
      {"TERM", "fix"}, {"TERMINFO_DIRS", dir / "first" + ":" + dir / "later"}});
  EXPECT_FALSE(sink.is_terminal());
}

TEST(ReportSinkTest, ColouredWords) {
  // The colour count is fixed at 8, so the valid colour numbers are 0 to 7.
  const auto entry = [](std::string_view setaf, std::string_view sgr0) {
    TerminalEntry made;
    made.numbers[slot::kColors] = 8;
    made.set_string(slot::kSetaf, setaf);
    made.set_string(slot::kSetab, "");
    made.set_string(slot::kSgr0, sgr0);
    return made;
  };
  struct Case {
    const char* what;
    std::optional<TerminalEntry> terminal;
    bool colour;
    std::uint32_t colour_number;
    // Output expected from the coloured word alone, without the "!" that follows on success.
    std::string written;
    IoResult<> status;
  };
  const Case cases[] = {
      {"in use", entry("\x1b[3%p1%dm", "\x1b[m"), true, 2, "\x1b[32mok\x1b[m", {}},
      {"not in use", entry("\x1b[3%p1%dm", "\x1b[m"), false, 2, "ok", {}},
      {"plain sink", std::nullopt, true, 2, "ok", {}},
      // Past the colour count the broken setaf is not even expanded.
      {"past the count", entry("%z", "\x1b[m"), true, 8, "ok\x1b[m", {}},
      {"broken setaf", entry("%z", "\x1b[m"), true, 2, "",
       io_failure(IoError::custom(ErrorKind::InvalidData, "unrecognized format option z"))},
      {"broken sgr0", entry("\x1b[3%p1%dm", "%{99999999999}"), true, 2, "\x1b[32mok",
       io_failure(IoError::custom(ErrorKind::InvalidData, "int constant too large"))},
  };
  // Colour 2 expands "\x1b[3%p1%dm" to "\x1b[32m", then come the text and sgr0. Colour 8 is past
  // the count, so setaf is skipped while sgr0 is still written. A setaf that fails to expand
  // suppresses the text as well, but a failing sgr0 is noticed only after setaf and the text have
  // gone out.
  for (const Case& c : cases) {
    std::string written;
    // The output appends to `written`, which is declared before the sink and so outlives it.
    ReportSink sink(std::make_unique<StringOutput>(written), c.terminal);
    sink.use_colour(c.colour);
    sink.write_coloured("ok", c.colour_number);
    sink.write("!");  // not written after a failure
    EXPECT_EQ(written, c.status ? c.written + "!" : c.written) << c.what;
    EXPECT_EQ(sink.status(), c.status) << c.what;
  }
}

namespace {

// Records each call; the second and every later one fails, each with an error of its own.
class FailingOutput final : public Output {
 public:
  explicit FailingOutput(std::vector<std::string>& calls) : calls_(calls) {}
  IoResult<> write(std::string_view bytes) override { return call("write " + std::string(bytes)); }
  IoResult<> flush() override { return call("flush"); }

 private:
  IoResult<> call(std::string what) {
    // Recorded before the result is decided, so a call that fails is listed too.
    calls_.push_back(std::move(what));
    if (calls_.size() == 1) return {};
    // Two different errors show which failure the sink kept: EPIPE for the second call, ENOSPC
    // from the third on.
    return io_failure(IoError::os(calls_.size() == 2 ? EPIPE : ENOSPC));
  }
  std::vector<std::string>& calls_;
};

}  // namespace

TEST(ReportSinkTest, TheFirstFailureStopsEveryLaterWrite) {
  std::vector<std::string> calls;
  ReportSink sink(std::make_unique<FailingOutput>(calls), fallback_entry());
  sink.use_colour(true);
  sink.write("a");
  sink.write_piece("b");
  sink.flush();
  sink.write_coloured("c", 1);
  sink.write("d");
  // "a" succeeds and "b" fails with EPIPE. The flush and both later writes must not reach the
  // output, or they would be listed here; a status of ENOSPC would mean that a later error had
  // replaced the first.
  EXPECT_EQ(calls, (std::vector<std::string>{"write a", "write b"}));
  EXPECT_EQ(sink.status(), IoResult<>(io_failure(IoError::os(EPIPE))));
}
