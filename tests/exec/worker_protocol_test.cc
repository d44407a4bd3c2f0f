/*
 * Builds byte streams with the protocol's encoders and checks that its two decoders take them
 * apart again. The first two tests feed one stream to RecordReader or OutputSplitter in pieces of
 * each size from one byte up to the whole, and expect the same result each time; a decoder carries
 * unfinished bytes from one feed to the next, so each size gets a fresh one. The last two check
 * limits: how much of a flood is held, and how large a record may travel inside a separator.
 */
#include "exec/worker_protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Includes a zero byte, a newline and a 0xff, so code that took the marker for a C string or for
// text would fail here.
constexpr std::array<unsigned char, kMarkerSize> kMarker = {0x9c, 0x01, 0xe7, 0x42, 0x00, 0xff, 0x13, 0x88,
                                                            0x5a, 0xa5, 0x7f, 0x80, 0x0a, 0x3c, 0xd2, 0x6b};

// Fills the fields beside the message too, so that one lost or swapped on the way shows when the
// record test reads it back.
TestResult failed_with(std::string message) {
  TestResult result;
  result.outcome = TestOutcome::Failed;
  result.message = std::move(message);
  result.exec_time = Elapsed{1, 250};
  result.time_rating = TimeRating::Warn;
  result.attempts = 3;
  return result;
}

}  // namespace

TEST(RecordReaderTest, RecordsArriveWholeHoweverTheReadsCutThem) {
  // A start, a result whose message holds the marker's first bytes, and one larger than
  // any piece; with bytes that are no record between them.
  const std::string long_message(3000, 'L');
  // All but the marker's last byte, taken by length because a zero byte lies within. A reader that
  // has matched this far must still hand the bytes over as message.
  const std::string marker_start(reinterpret_cast<const char*>(kMarker.data()), kMarkerSize - 1);
  // Properties after the message, of any bytes, travel in the record too.
  TestResult with_properties = failed_with(long_message);
  // The explicit length keeps all three bytes; without it the string would end at the zero after
  // "v".
  const std::string odd_value = std::string("v\0\xff", 3) + marker_start;
  with_properties.properties = {{"Suite.Name.key", odd_value}, {"", ""}};
  // The start and the first result share position 4, so only the start flag tells them apart.
  const std::string stream = encode_start(kMarker, 4) + encode_record(kMarker, 4, failed_with("a" + marker_start)) +
                             "stray" + encode_record(kMarker, 9, with_properties);
  // Size 1 puts a cut between any two bytes; the last size delivers all three records in one feed,
  // which is why next() is drained in a loop.
  for (std::size_t size = 1; size <= stream.size(); ++size) {
    SCOPED_TRACE(size);
    RecordReader reader(kMarker);
    std::vector<Record> records;
    for (std::size_t at = 0; at < stream.size(); at += size) {
      reader.feed(std::string_view(stream).substr(at, size));
      while (std::optional<Record> record = reader.next()) records.push_back(std::move(*record));
    }
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].start);
    EXPECT_EQ(records[0].position, 4u);
    EXPECT_FALSE(records[1].start);
    EXPECT_EQ(records[1].position, 4u);
    EXPECT_EQ(records[1].result.message, "a" + marker_start);
    EXPECT_EQ(records[1].result.outcome, TestOutcome::Failed);
    EXPECT_EQ(records[1].result.attempts, 3u);
    EXPECT_EQ(records[1].result.exec_time, (Elapsed{1, 250}));
    EXPECT_EQ(records[1].result.time_rating, TimeRating::Warn);
    EXPECT_EQ(records[2].position, 9u);
    EXPECT_EQ(records[2].result.message, long_message);
    EXPECT_TRUE(records[1].result.properties.empty());
    ASSERT_EQ(records[2].result.properties.size(), 2u);
    EXPECT_EQ(records[2].result.properties[0].name, "Suite.Name.key");
    EXPECT_EQ(records[2].result.properties[0].value, odd_value);
    EXPECT_EQ(records[2].result.properties[1].name, "");
  }
}

TEST(OutputSplitterTest, OutputGoesToTheTestItCameBeforeHoweverTheReadsCutIt) {
  const std::string marker(reinterpret_cast<const char*>(kMarker.data()), kMarkerSize);
  // Output that holds most of the marker, or ends in its first bytes, is still output.
  // The second test's result travels in its separator; the others' on the records pipe.
  // A failure report's line-start mark breaks a partial line only.
  const std::optional<std::string> carried = encode_result_separator(kMarker, 1, failed_with("a" + marker));
  // The encoder returns nothing for a record that is too large, so this must hold before carried
  // is dereferenced below.
  ASSERT_TRUE(carried);
  const std::string line_start = encode_line_start(kMarker);
  // The first line-start mark follows " test", a partial line, and becomes a newline; the second
  // follows "report\n" and adds nothing. The result is " test\nreport\nagain\n".
  const std::string stream = "first " + marker.substr(0, 9) + " test" + line_start + "report\n" + line_start +
                             "again\n" + encode_separator(kMarker, 0) + *carried +
                             "third ends in " + marker.substr(0, 15) + encode_separator(kMarker, 2) + "unfinished " +
                             marker.substr(0, 3);
  for (std::size_t size = 1; size <= stream.size(); ++size) {
    SCOPED_TRACE(size);
    OutputSplitter splitter(kMarker);
    std::vector<OutputPiece> pieces;
    for (std::size_t at = 0; at < stream.size(); at += size) {
      splitter.feed(std::string_view(stream).substr(at, size),
                    [&](OutputPiece&& piece) { pieces.push_back(std::move(piece)); });
    }
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].position, 0u);
    EXPECT_EQ(pieces[0].output, "first " + marker.substr(0, 9) + " test\nreport\nagain\n");
    EXPECT_EQ(pieces[1].position, 1u);
    // No output lies between separators 0 and 1. The whole marker inside the carried message must
    // not be taken for another separator.
    EXPECT_EQ(pieces[1].output, "");
    ASSERT_TRUE(pieces[1].record);
    EXPECT_EQ(pieces[1].record->position, 1u);
    EXPECT_EQ(pieces[1].record->result.message, "a" + marker);
    EXPECT_EQ(pieces[1].record->result.attempts, 3u);
    EXPECT_FALSE(pieces[0].record);
    EXPECT_FALSE(pieces[2].record);
    EXPECT_EQ(pieces[2].position, 2u);
    EXPECT_EQ(pieces[2].output, "third ends in " + marker.substr(0, 15));
    EXPECT_EQ(splitter.rest(), "unfinished " + marker.substr(0, 3));
  }
}

TEST(OutputSplitterTest, AFloodIsHeldNoLargerThanTheReportShowsIt) {
  OutputSplitter splitter(kMarker);
  const std::string megabyte(1 << 20, 'x');
  std::optional<OutputPiece> piece;
  const auto take = [&](OutputPiece&& taken) { piece = std::move(taken); };
  // Feeds 64 MiB with no separator, so the callback must not run yet.
  for (int i = 0; i < 64; ++i) splitter.feed(megabyte, take);
  EXPECT_FALSE(piece);
  splitter.feed(encode_separator(kMarker, 3), take);
  ASSERT_TRUE(piece);
  // Two halves, plus less than 100 bytes for the note on what was left out.
  EXPECT_LT(piece->output.size(), 2 * CaptureBuffer::kHalf + 100);
  EXPECT_NE(piece->output.find("bytes of output omitted"), std::string::npos);
}

TEST(OutputSplitterTest, OnlyARecordThatFitsAnAtomicWriteTravelsInItsSeparator) {
  // Separator and record together at most PIPE_BUF bytes: one write that a test's own
  // writes cannot cut.
  const std::size_t fits = PIPE_BUF - encode_result_separator(kMarker, 0, failed_with(""))->size();
  // The empty message gives the fixed cost, and each message byte adds one: were that cost 100 and
  // PIPE_BUF 4096, 3996 bytes would fit exactly.
  EXPECT_EQ(encode_result_separator(kMarker, 0, failed_with(std::string(fits, 'm')))->size(),
            static_cast<std::size_t>(PIPE_BUF));
  EXPECT_FALSE(encode_result_separator(kMarker, 0, failed_with(std::string(fits + 1, 'm'))));
}
