#include "entry/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/made_descriptors.h"

namespace {

MadeDescriptors program_of(const std::vector<std::string>& names) {
  MadeDescriptors program;
  for (const std::string& name : names) program.add(name);
  return program;
}

TEST(NameIndexTest, FindsEachNameAndNoOther) {
  // Names that differ only past their first eight bytes, in their length, or in a byte
  // above 0x7f; and, past 65,535 tests, the table of 32-bit slots.
  for (const std::size_t count : {0u, 1u, 300u, 70'000u}) {
    SCOPED_TRACE(count);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back("group_" + std::to_string(i % 7) + "::test_" + std::to_string(i));
    if (count > 0) names.insert(names.end(), {"", "\xc3\xa9", "group_0::test_00", "group_0::test"});
    const MadeDescriptors program = program_of(names);
    const NameIndex index(program.descriptors());
    EXPECT_FALSE(index.has_twins());
    for (std::uint32_t i = 0; i < names.size(); ++i) ASSERT_EQ(index.find(names[i]), i) << names[i];
    for (const char* absent : {"group_0::test_", "group_0::test_0 ", "group_1::test_0", "\xc3", "x"}) {
      EXPECT_EQ(index.find(absent), std::nullopt) << absent;
    }
  }
}

TEST(NameIndexTest, FindsTwinsWhereverTheyAre) {
  const std::vector<std::string> cases[] = {
      {"a", "a"},
      {"", "b", ""},
      {"suite::first", "suite::second", "suite::third", "suite::first"},
  };
  for (const std::vector<std::string>& names : cases) {
    EXPECT_TRUE(NameIndex(program_of(names).descriptors()).has_twins()) << names.front();
  }
  // The same names among 70,000 others, so that the 32-bit table finds them too.
  std::vector<std::string> many;
  for (int i = 0; i < 70'000; ++i) many.push_back("t" + std::to_string(i));
  many.push_back("t12345");
  EXPECT_TRUE(NameIndex(program_of(many).descriptors()).has_twins());
}

TEST(NameIndexTest, NamesOfOneHashAreToldApart) {
  // Two names of one 32-bit hash, as a start sees them before reading the records.
  const std::string a = "suite::t937558", b = "suite::t1010896";
  ASSERT_EQ(runner::detail::name_hash(a.data(), 14), runner::detail::name_hash(b.data(), 15));
  const MadeDescriptors distinct = program_of({a, "other", b});
  const NameIndex index(distinct.descriptors());
  EXPECT_FALSE(index.has_twins());
  EXPECT_EQ(index.find(a), 0u);
  EXPECT_EQ(index.find(b), 2u);
  EXPECT_EQ(index.find("suite::t1"), std::nullopt);
  EXPECT_TRUE(NameIndex(program_of({a, b, a}).descriptors()).has_twins());
}

}  // namespace
