#include "exec/worker_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr std::array<unsigned char, kMarkerSize> kMarker = {7, 1, 9, 3, 250, 5, 6, 0, 8, 4, 2, 11, 12, 13, 14, 15};

TestResult with_message(std::string message) {
  TestResult result;
  result.outcome = TestOutcome::Failed;
  result.message = std::move(message);
  return result;
}

struct Pipe {
  int ends[2];
  Pipe() {
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  void write(const std::string& bytes) const {
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

// What one read delivers, in order.
std::vector<WorkerReport> read(WorkerChannel& channel, bool at_end, bool records = true, bool output = true) {
  std::vector<WorkerReport> reports;
  channel.read([&](WorkerReport&& report) { reports.push_back(std::move(report)); }, at_end, records, output);
  return reports;
}

}  // namespace

TEST(WorkerChannelTest, EachResultTakesTheOutputBeforeItsSeparator) {
  const Pipe records;
  const Pipe output;
  WorkerChannel channel(kMarker, records.ends[0], output.ends[0]);
  // The first test's record, and output of the second already on its way.
  records.write(encode_start(kMarker, 0) + encode_record(kMarker, 0, with_message("first")));
  output.write("one\n" + encode_separator(kMarker, 0) + "two");
  std::vector<WorkerReport> reports = read(channel, false);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].record.position, 0u);
  EXPECT_EQ(reports[0].record.result.message, "first");
  EXPECT_EQ(reports[0].output, "one\n");
  // The second's output is complete before its record comes: it waits for it.
  output.write("\n" + encode_separator(kMarker, 1));
  EXPECT_TRUE(read(channel, false).empty());
  records.write(encode_record(kMarker, 1, with_message("second")));
  reports = read(channel, false);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].output, "two\n");
  // A result carried by its separator needs no record, and keeps its place among the
  // others: the fourth waits for the third's record, which comes after it.
  output.write("three\n" + encode_separator(kMarker, 2) + "four\n" + *encode_result_separator(kMarker, 3, with_message("fourth")));
  EXPECT_TRUE(read(channel, false).empty());
  records.write(encode_record(kMarker, 2, with_message("third")));
  reports = read(channel, false);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].record.result.message, "third");
  EXPECT_EQ(reports[0].output, "three\n");
  EXPECT_EQ(reports[1].record.position, 3u);
  EXPECT_EQ(reports[1].record.result.message, "fourth");
  EXPECT_EQ(reports[1].output, "four\n");
  // The worker ended between the fifth's record and its separator: it takes what is left.
  records.write(encode_record(kMarker, 4, with_message("fifth")));
  output.write("five\n");
  EXPECT_TRUE(read(channel, true).empty());
  reports = channel.take_unpaired();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].record.position, 4u);
  EXPECT_EQ(reports[0].output, "five\n");
  EXPECT_EQ(channel.rest(), "");
}

TEST(WorkerChannelTest, ReadsThePipesAskedForAndAllTheyHold) {
  const Pipe records;
  const Pipe output;
  WorkerChannel channel(kMarker, records.ends[0], output.ends[0]);
  records.write(encode_record(kMarker, 0, with_message("first")));
  output.write("one\n" + encode_separator(kMarker, 0));
  // Only the output pipe was ready: the record waits in its pipe for a read of it.
  EXPECT_TRUE(read(channel, false, false, true).empty());
  std::vector<WorkerReport> reports = read(channel, false, true, false);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].output, "one\n");
  // More than one read's worth in the pipe comes in one turn, not a buffer at a time.
  ASSERT_GE(::fcntl(output.ends[1], F_SETPIPE_SZ, 1 << 20), 1 << 18);
  const std::string flood(200'000, 'x');
  records.write(encode_record(kMarker, 1, with_message("second")));
  output.write(flood + encode_separator(kMarker, 1));
  reports = read(channel, false);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].output, flood);
}
