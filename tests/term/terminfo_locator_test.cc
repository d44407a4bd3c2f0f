/*
 * Checks where terminal descriptions are looked for and which path is chosen. One group of tests
 * compares the ordered directory list that terminfo_directories derives from TERMINFO,
 * TERMINFO_DIRS and HOME. The other creates files in a temporary directory and asks
 * find_terminal_entry for the first existing candidate. File contents do not matter here, because
 * the locator only returns a path and leaves reading to others.
 */
#include "term/terminfo_locator.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "support/map_environment.h"

namespace {

using Paths = std::vector<std::string>;

// Order counts, since the lists are compared element by element and earlier directories win the
// search.
const Paths kDefaultsAfterHome = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                  "/boot/system/data/terminfo"};

Paths with_defaults(Paths front) {
  front.insert(front.end(), kDefaultsAfterHome.begin(), kDefaultsAfterHome.end());
  return front;
}

void make_directory(const std::string& path) { std::filesystem::create_directories(path); }

}  // namespace

// TERMINFO comes first, then .terminfo under HOME, then the defaults. A trailing slash on HOME
// does not double the separator. TERMINFO is taken as raw bytes, so an invalid UTF-8 value is
// kept, and an empty one still adds an empty element.
TEST(TerminfoLocatorTest, DirectoriesWithoutTerminfoDirs) {
  EXPECT_EQ(terminfo_directories(MapEnvironment{{"HOME", "/home/u"}}), with_defaults({"/home/u/.terminfo"}));
  EXPECT_EQ(terminfo_directories(MapEnvironment{{"HOME", "/home/u/"}}), with_defaults({"/home/u/.terminfo"}));
  EXPECT_EQ(terminfo_directories(MapEnvironment{{"TERMINFO", "/t\xFF"}, {"HOME", "/h"}}),
            with_defaults({"/t\xFF", "/h/.terminfo"}));
  EXPECT_EQ(terminfo_directories(MapEnvironment{{"TERMINFO", ""}, {"HOME", "/h"}}),
            with_defaults({"", "/h/.terminfo"}));
  // Not UTF-8: as if unset.
  EXPECT_EQ(terminfo_directories(MapEnvironment{{"TERMINFO_DIRS", "/a\xC0:/b"}, {"HOME", "/h"}}),
            with_defaults({"/h/.terminfo"}));
}

TEST(TerminfoLocatorTest, HomeFromTheUserDatabaseWhenHomeIsUnsetOrEmpty) {
  const passwd* user = ::getpwuid(::getuid());
  // The expected list is complete before terminfo_directories runs: getpwuid may return static
  // storage that a later call overwrites.
  Paths expected = kDefaultsAfterHome;  // no home at all: the element is left out
  if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] != '\0') {
    expected = with_defaults({std::filesystem::path(user->pw_dir) / ".terminfo"});
  }
  EXPECT_EQ(terminfo_directories(MapEnvironment{}), expected);
  EXPECT_EQ(terminfo_directories(MapEnvironment{{"HOME", ""}}), expected);
}

// An empty element stands for /usr/share/terminfo. "/a::/b:" splits into "/a", "", "/b" and "", so
// the default appears twice, and an empty variable counts as one empty element.
TEST(TerminfoLocatorTest, TerminfoDirsReplacesHomeAndDefaults) {
  const std::pair<const char*, Paths> cases[] = {
      {"", {"/usr/share/terminfo"}},
      {":", {"/usr/share/terminfo", "/usr/share/terminfo"}},
      {"/a", {"/a"}},
      {"/a::/b:", {"/a", "/usr/share/terminfo", "/b", "/usr/share/terminfo"}},
      {"/é", {"/é"}},
  };
  for (const auto& [dirs, expected] : cases) {
    // HOME is set but must leave no trace in the result.
    EXPECT_EQ(terminfo_directories(MapEnvironment{{"TERMINFO_DIRS", dirs}, {"HOME", "/h"}}), expected)
        << dirs;
    // TERMINFO is not replaced by TERMINFO_DIRS; it stays in front of its elements.
    EXPECT_EQ(terminfo_directories(MapEnvironment{{"TERMINFO", "/t"}, {"TERMINFO_DIRS", dirs}}),
              [&] {
                Paths with_terminfo{"/t"};
                with_terminfo.insert(with_terminfo.end(), expected.begin(), expected.end());
                return with_terminfo;
              }())
        << dirs;
  }
}

// 'x' is 0x78, so the candidates in a directory are x/xfix and then 78/xfix. The hex file is
// created first, to show that it is found alone and then loses to the other.
TEST(TerminfoLocatorTest, FirstCharacterThenHexSubdirectory) {
  TempDir dir;
  const MapEnvironment environment{{"TERMINFO", dir.path()}, {"TERMINFO_DIRS", dir / "none"}};
  EXPECT_EQ(find_terminal_entry("xfix", environment), std::nullopt);

  const std::string hex = dir.write("78/xfix", "any");
  EXPECT_EQ(find_terminal_entry("xfix", environment), hex);
  const std::string by_character = dir.write("x/xfix", "any");
  EXPECT_EQ(find_terminal_entry("xfix", environment), by_character);

  // The character's bytes, and its code point in lowercase hex without leading zeros.
  EXPECT_EQ(find_terminal_entry("éterm", environment), std::nullopt);
  // The hex name comes from the whole code point, U+00E9, and not from the first UTF-8 byte, which
  // is C3.
  const std::string e_acute = dir.write("e9/éterm", "any");
  EXPECT_EQ(find_terminal_entry("éterm", environment), e_acute);
  const std::string snowman = dir.write("2603/☃", "any");
  EXPECT_EQ(find_terminal_entry("☃", environment), snowman);
  const std::string tilde = dir.write("7e/~t", "any");
  EXPECT_EQ(find_terminal_entry("~t", environment), tilde);
}

// The same environment is searched after each change on disk, so the steps build on one another.
TEST(TerminfoLocatorTest, FirstExistingCandidateWinsWhateverItIs) {
  TempDir dir;
  const std::string first = dir / "first";
  const std::string later = dir.write("later/f/fix", "a good entry would be here");
  const MapEnvironment environment{{"TERMINFO_DIRS", first + ":" + dir / "later"}};

  make_directory(first);  // exists but holds no candidate: the search goes on
  EXPECT_EQ(find_terminal_entry("fix", environment), later);

  make_directory(first + "/f/fix");  // a directory where the file should be
  EXPECT_EQ(find_terminal_entry("fix", environment), first + "/f/fix");

  // The directory has to go before a link can take its name; remove succeeds because it is empty.
  std::filesystem::remove(first + "/f/fix");
  std::filesystem::create_symlink(dir / "nowhere", first + "/f/fix");  // dangling: does not exist
  EXPECT_EQ(find_terminal_entry("fix", environment), later);
}

TEST(TerminfoLocatorTest, DirectoriesThatDoNotExistAreSkipped) {
  TempDir dir;
  const std::string entry = dir.write("real/f/fix", "any");
  std::filesystem::create_directory_symlink(dir / "real", dir / "link");
  EXPECT_EQ(find_terminal_entry("fix", MapEnvironment{{"TERMINFO", dir / "missing"},
                                                        {"TERMINFO_DIRS", dir / "real"}}),
            entry);
  // Symbolic links are followed, both for directories and for candidates.
  EXPECT_EQ(find_terminal_entry("fix", MapEnvironment{{"TERMINFO", dir / "link"}, {"TERMINFO_DIRS", ""}}),
            dir / "link/f/fix");
}

TEST(TerminfoLocatorTest, HomeTerminfoIsSearchedFirstAmongTheDefaults) {
  TempDir dir;
  const std::string entry = dir.write(".terminfo/f/fix-home-only", "any");
  // TERMINFO_DIRS is unset, so the system's directories are in the list as well, behind the one
  // under HOME.
  EXPECT_EQ(find_terminal_entry("fix-home-only", MapEnvironment{{"HOME", dir.path()}}), entry);
}

TEST(TerminfoLocatorTest, TermIsJoinedAsAPath) {
  TempDir dir;
  const MapEnvironment environment{{"TERMINFO", dir.path()}, {"TERMINFO_DIRS", dir / "none"}};
  // Only the first character picks the subdirectory; the slash in "sub/name" then adds a further
  // level below "s".
  const std::string nested = dir.write("s/sub/name", "any");
  EXPECT_EQ(find_terminal_entry("sub/name", environment), nested);

  // A value starting with "/" stands for itself, once some directory exists.
  const std::string absolute = dir.write("elsewhere/abs", "any");
  EXPECT_EQ(find_terminal_entry(absolute, environment), absolute);
  EXPECT_EQ(find_terminal_entry(absolute, MapEnvironment{{"TERMINFO", dir / "missing"},
                                                            {"TERMINFO_DIRS", dir / "none"}}),
            std::nullopt);
}

TEST(TerminfoLocatorTest, EmptyTermFindsNothing) {
  TempDir dir;
  dir.write("f/fix", "any");
  // An empty name has no first character from which to form a subdirectory.
  EXPECT_EQ(find_terminal_entry("", MapEnvironment{{"TERMINFO", dir.path()}}), std::nullopt);
}
