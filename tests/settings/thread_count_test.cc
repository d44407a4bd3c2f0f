/*
 * Checks how many threads a run gets: TEST_THREADS when it is set, otherwise the processors
 * available to the process. The second number is the affinity mask's count, lowered by a cgroup
 * CPU quota if there is one. The quota tests write imitation proc and cgroup files under a
 * temporary root and pass that root to cgroup_cpu_limit, so they do not depend on the machine's
 * own limits.
 */
#include "settings/thread_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "settings/cgroup_cpu_quota.h"
#include "settings/fatal_message.h"
#include "support/map_environment.h"
#include "support/temp_dir.h"

namespace {

// Counts the processors the calling thread may run on, as a reference independent of the code
// under test. A failed call gives 0, which the caller's assertion turns into a test failure.
std::uint64_t affinity_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return static_cast<std::uint64_t>(CPU_COUNT(&set));
}

}  // namespace

TEST(ThreadCountTest, VariableWins) {
  EXPECT_EQ(env_thread_count(MapEnvironment{{"TEST_THREADS", "4"}}), 4u);
  EXPECT_EQ(env_thread_count(MapEnvironment{{"TEST_THREADS", "+007"}}), 7u);
  EXPECT_EQ(env_thread_count(MapEnvironment{{"TEST_THREADS", "1000"}}), 1000u);
}

TEST(ThreadCountTest, MalformedVariableIsFatal) {
  // Zero is refused however it is written, as are a leading space and 2^64, which is one too large
  // for 64 bits.
  for (const std::string value :
       {"0", "+0", "000", "", "abc", "-1", " 2", "18446744073709551616"}) {
    const MapEnvironment environment{{"TEST_THREADS", value}};
    EXPECT_EQ(fatal_message([&] { (void)env_thread_count(environment); }),
              "TEST_THREADS is `" + value + "`, should be a positive integer.");
  }
}

TEST(ThreadCountTest, WithoutTheVariableCountsAvailableProcessors) {
  const std::uint64_t affinity = affinity_count();
  ASSERT_GT(affinity, 0u);
  // A value that is not UTF-8 reads as unset, so it is not fatal like the malformed ones.
  for (const MapEnvironment& environment :
       {MapEnvironment{}, MapEnvironment{{"TEST_THREADS", "\xff"}}}) {
    EXPECT_EQ(env_thread_count(environment), std::nullopt);
  }
  const std::uint64_t count = available_processors();
  EXPECT_GE(count, 1u);
  EXPECT_LE(count, affinity);
  const auto limit = cgroup_cpu_limit();
  // This uses the machine's real quota, so the expected count is computed, not fixed: with 8
  // processors in the mask and a limit of 3 it is 3.
  EXPECT_EQ(count, limit ? std::min(affinity, *limit) : affinity);
}

// A copy of the files the quota is read from, under a temporary root.
class CgroupCpuQuotaTest : public ::testing::Test {
 protected:
  // The process sits in `cgroup` of a unified hierarchy mounted at /sys/fs/cgroup.
  void in_unified_cgroup(const std::string& cgroup) {
    // Hierarchy number 0 with an empty controller list is how the kernel marks the unified
    // hierarchy's entry.
    root_.write("proc/self/cgroup", "0::" + cgroup + "\n");
    root_.write("proc/self/mountinfo",
                "24 1 0:22 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw\n");
  }
  void cpu_max(const std::string& cgroup, const std::string& contents) {
    root_.write("sys/fs/cgroup" + cgroup + "/cpu.max", contents + "\n");
  }
  std::optional<std::uint64_t> limit() const { return cgroup_cpu_limit(root_.path()); }

  TempDir root_;
};

TEST_F(CgroupCpuQuotaTest, UnifiedQuotaOfAnAncestorApplies) {
  in_unified_cgroup("/a/b");
  cpu_max("/a/b", "max 100000");
  // The first number is the CPU time allowed per period and the second the period, so this is
  // 300000 / 100000 = 3 processors. The `max` on the inner cgroup sets no limit of its own.
  cpu_max("/a", "300000 100000");
  EXPECT_EQ(limit(), 3u);
}

TEST_F(CgroupCpuQuotaTest, TightestQuotaOnThePathWins) {
  in_unified_cgroup("/a/b");
  cpu_max("/a/b", "400000 100000");
  cpu_max("/a", "200000 100000");
  cpu_max("", "800000 100000");
  // The path itself allows 4, 2 and 8 processors, so the answer is 2; reading this file as well
  // would make it 1.
  cpu_max("/a/c", "100000 100000");  // a sibling, not on the path
  EXPECT_EQ(limit(), 2u);
}

TEST_F(CgroupCpuQuotaTest, NoQuotaAnywhere) {
  EXPECT_EQ(limit(), std::nullopt);  // not even the process files
  in_unified_cgroup("/a");
  EXPECT_EQ(limit(), std::nullopt);
  cpu_max("/a", "max 100000");
  EXPECT_EQ(limit(), std::nullopt);
}

TEST_F(CgroupCpuQuotaTest, CgroupSeenThroughAMountOfASubtree) {
  root_.write("proc/self/cgroup", "0::/outer/job\n");
  // The mount shows the hierarchy from /outer down, so that prefix must be removed: /outer/job is
  // found at /mnt/cg/job. Its quota of 2.5 processors is rounded down to 2.
  root_.write("proc/self/mountinfo", "30 1 0:22 /outer /mnt/cg rw - cgroup2 cgroup2 rw\n");
  root_.write("mnt/cg/job/cpu.max", "250000 100000\n");
  EXPECT_EQ(limit(), 2u);
}

TEST_F(CgroupCpuQuotaTest, VersionOneQuotaOfTheCpuController) {
  // The unified hierarchy exists but carries no quota, as on hybrid systems.
  root_.write("proc/self/cgroup", "5:cpuacct:/\n4:cpu,cpuacct:/docker/x\n0::/\n");
  root_.write("proc/self/mountinfo",
              "31 22 0:28 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
              "32 22 0:29 /docker/x /sys/fs/cgroup/cpu,cpuacct rw master:5 - cgroup cgroup "
              "rw,cpu,cpuacct\n");
  // The mount's root equals the process's cgroup, so the quota files lie directly in the mount
  // point. 450000 / 100000 is 4.5, rounded down to 4.
  root_.write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "450000\n");
  root_.write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(limit(), 4u);

  // In version one a quota of -1 means unlimited.
  root_.write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
  EXPECT_EQ(limit(), std::nullopt);
}

TEST_F(CgroupCpuQuotaTest, CpuacctAloneIsNotTheCpuController) {
  root_.write("proc/self/cgroup", "2:cpuacct:/\n");
  root_.write("proc/self/mountinfo",
              "33 22 0:30 / /sys/fs/cgroup/cpuacct rw - cgroup cgroup rw,cpuacct\n");
  // These files would give a limit of 1 if cpuacct were mistaken for cpu, so an empty result
  // proves they were not used.
  root_.write("sys/fs/cgroup/cpuacct/cpu.cfs_quota_us", "100000\n");
  root_.write("sys/fs/cgroup/cpuacct/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(limit(), std::nullopt);
}

TEST(ProcessorsForQuotaTest, BelowOneProcessorStillAllowsOne) {
  // Half a processor is raised to 1, because a run needs at least one thread; 1.5 is rounded down
  // to 1.
  EXPECT_EQ(processors_for_quota(50000, 100000), 1u);
  EXPECT_EQ(processors_for_quota(150000, 100000), 1u);
  EXPECT_EQ(processors_for_quota(200000, 100000), 2u);
}
