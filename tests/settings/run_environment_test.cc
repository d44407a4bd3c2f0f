/*
 * Calls the two environment readers on maps that record each name asked for, so that both the
 * parsed values and the sequence of lookups can be compared.
 */
#include "settings/run_environment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/fatal_message.h"
#include "support/map_environment.h"

// Each variable is read once, in this order; the order decides which malformed value is
// reported, and a listing reads the tags alone.
TEST(RunEnvironmentTest, ReadsEachVariableOnceInOrder) {
  const std::vector<std::string> run_order = {"RUNNER_TAGS",      "TESTBRIDGE_TEST_ONLY",   "TEST_TOTAL_SHARDS",
                                              "TEST_SHARD_INDEX", "TEST_THREADS",           "XML_OUTPUT_FILE", "TEST_SHARD_STATUS_FILE",
                                              "TEST_PREMATURE_EXIT_FILE"};
  const MapEnvironment run{{"RUNNER_TAGS", "db"},        {"TESTBRIDGE_TEST_ONLY", "b::"},
                           {"TEST_TOTAL_SHARDS", "3"},   {"TEST_SHARD_INDEX", "1"},
                           {"TEST_THREADS", "4"},        {"XML_OUTPUT_FILE", "/x.xml"}, {"TEST_SHARD_STATUS_FILE", "/s"},
                           {"TEST_PREMATURE_EXIT_FILE", ""}};
  const RunEnvironment values = read_run_environment(run, RunSettings{});
  EXPECT_EQ(run.reads(), run_order);
  ASSERT_TRUE(values.tags.has_value());
  EXPECT_EQ(values.bridge_filter, "b::");
  // The index comes first and the total second, the reverse of the order in which the variables
  // are read.
  EXPECT_EQ(values.shard, (Shard{1, 3}));
  EXPECT_EQ(values.threads, 4u);
  EXPECT_EQ(values.xml_output_file, "/x.xml");
  EXPECT_EQ(values.shard_status_file, "/s");
  EXPECT_EQ(values.premature_exit_file, std::nullopt);  // empty: none

  // A thread count in the settings keeps the variable from being read. TEST_THREADS is 0 here,
  // which would be fatal, yet the call returns and the name is not among the reads.
  RunSettings threads_given;
  threads_given.thread_count = 2;
  const MapEnvironment given{{"TEST_THREADS", "0"}};
  EXPECT_EQ(read_run_environment(given, threads_given).threads, std::nullopt);
  EXPECT_EQ(std::count(given.reads().begin(), given.reads().end(), "TEST_THREADS"), 0);

  // Either value would be fatal in a run, so returning normally shows that a listing parses
  // neither.
  const MapEnvironment listing{{"TEST_TOTAL_SHARDS", "x"}, {"TEST_THREADS", "0"}};
  EXPECT_FALSE(read_listing_environment(listing).shard.has_value());
  EXPECT_EQ(listing.reads(), std::vector<std::string>{"RUNNER_TAGS"});

  // The total and the thread count are both malformed; the total is read first, so its message is
  // the one raised.
  const MapEnvironment both_bad{{"TEST_TOTAL_SHARDS", "x"}, {"TEST_SHARD_INDEX", "0"}, {"TEST_THREADS", "0"}};
  EXPECT_EQ(fatal_message([&] { (void)read_run_environment(both_bad, RunSettings{}); }),
            "TEST_TOTAL_SHARDS is `x`, should be a positive integer.");
}
