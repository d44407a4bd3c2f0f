// Names CMake lists, CMake scripts and ctest's command lines treat specially.

#include <runner/test.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

// Gives a visible text for a missing variable, since a std::string_view must not be built from a
// null pointer.
std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "<unset>" : value;
}

}  // namespace

TEST("names::spaces, \"double\" and 'single' quotes") {}
// "]=]" and "]==]" would end a CMake bracket argument of that length early.
TEST("names::semicolons; [brackets] ]=] ]==] and \\backslashes\\") {}
TEST("names::grüße, ελληνικά, 日本語") {}
TEST("names::${dollar} @at@ #hash $<GENEX:x> $ENV{HOME}") {}
// Could pass for an option unless "--" comes before it.
TEST("-a name that starts with a dash") {}
TEST("names::ignored [later]", ignore("not now")) {}

TEST("options::environment reaches the test") {
  CHECK(variable("GREETING") == "hello");
  CHECK(variable("PLACE") == "here");
}

// The relative path is found from the right directory alone.
TEST("options::runs in the working directory") { CHECK(std::filesystem::exists("marker.txt")); }

BENCH("options::benchmark runs once as a test", b) {
  b.iter([] { return 1; });
}
