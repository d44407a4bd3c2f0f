/*
 * Checks sort_by_name against std::sort on programs made while the test runs. The sort is given
 * positions of descriptors and rearranges those, not the descriptors; `sorted` reads name, file
 * and line through the resulting order, and `expected` sorts the same triples with the standard
 * library. One test draws names at random from awkward pieces, the other feeds runs that are
 * sorted, reversed or all alike.
 */
#include "entry/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "entry/made_descriptors.h"

using runner::detail::TestDescriptor;

namespace {

using Program = MadeDescriptors;

std::string name_of(const TestDescriptor& d) { return std::string(d.record().name(), d.record().name_size); }
std::string file_of(const TestDescriptor& d) { return std::string(d.record().file(), d.record().file_size); }

// Name, file and line of each descriptor in the order the sort gave.
std::vector<std::tuple<std::string, std::string, std::uint32_t>> sorted(const Program& program) {
  // The order has to start as each position once, 0 to n - 1, since the sort only rearranges what
  // it finds. An empty program gives an empty order.
  std::vector<std::uint32_t> order(program.descriptors().size());
  std::iota(order.begin(), order.end(), 0u);
  sort_by_name(order, program.descriptors().data());
  std::vector<std::tuple<std::string, std::string, std::uint32_t>> result;
  for (const std::uint32_t i : order) {
    const TestDescriptor& d = program.descriptors()[i];
    result.emplace_back(name_of(d), file_of(d), d.record().line);
  }
  return result;
}

// What the order must be: the names' bytes as unsigned, then the file, then the line.
std::vector<std::tuple<std::string, std::string, std::uint32_t>> expected(const Program& program) {
  std::vector<std::tuple<std::string, std::string, std::uint32_t>> result;
  for (const TestDescriptor& d : program.descriptors()) result.emplace_back(name_of(d), file_of(d), d.record().line);
  // std::string compares chars as unsigned bytes, so "\xff" comes after "Z" even where char is
  // signed, and a prefix comes before the longer name. The tuple looks at the file only when names
  // are equal, and at the line only when files are too.
  std::sort(result.begin(), result.end());
  return result;
}

TEST(NameOrderTest, OrdersAsTheNamesBytesThenWhereTheyWereDefined) {
  // Programs long enough to be partitioned by their bytes many times over: names that
  // are prefixes of others, bytes above 0x7f, long shared prefixes, and many twins.
  const std::string pieces[] = {"a", "b", "::", "\xff", "\x80", "group_1", "group_10", "test_", "Z", "\x01"};
  const char* files[] = {"a.cc", "b.cc"};
  // A fixed seed gives the same names in every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const std::size_t count : {0u, 1u, 17u, 200u, 5000u}) {
    for (const std::size_t most_pieces : {1u, 3u, 6u}) {
      SCOPED_TRACE(std::to_string(count) + " names of up to " + std::to_string(most_pieces) + " pieces");
      Program program;
      for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        // n runs from 0 to most_pieces, so empty names occur. With at most one piece there are
        // only 11 possible names, which makes 5000 tests nearly all twins.
        const std::size_t n = random() % (most_pieces + 1);
        for (std::size_t p = 0; p < n; ++p) name += pieces[random() % std::size(pieces)];
        // Line i is unique within a program, so no two triples tie and just one order is right.
        program.add(name, files[random() % 2], static_cast<std::uint32_t>(i));
      }
      EXPECT_EQ(sorted(program), expected(program));
    }
  }
}

TEST(NameOrderTest, OrdersRunsAlreadySortedReversedAndAllAlike) {
  const auto program_of = [](std::vector<std::string> names) {
    Program program;
    for (std::size_t i = 0; i < names.size(); ++i) {
      program.add(names[i], i % 2 == 0 ? "z.cc" : "y.cc", static_cast<std::uint32_t>(names.size() - i));
    }
    return program;
  };
  std::vector<std::string> names;
  // Counting order is not byte order: "group_10::" sorts before "group_1::", as '0' is a smaller
  // byte than ':'. So `names` and `ascending` are different inputs.
  for (int i = 0; i < 300; ++i) names.push_back("group_" + std::to_string(i / 10) + "::test_" + std::to_string(i));
  std::vector<std::string> ascending = names;
  std::sort(ascending.begin(), ascending.end());
  std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
  const std::vector<std::string> alike(100, "same::name");
  for (const auto& case_names : {names, ascending, descending, alike}) {
    const Program program = program_of(case_names);
    EXPECT_EQ(sorted(program), expected(program));
  }
}

}  // namespace
