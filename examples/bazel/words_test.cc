/*
 * Five one-line tests of std::string, each a single check, with no helper of their own.
 */
#include <runner/test.h>

#include <string>

TEST("words::empty") { CHECK(std::string().empty()); }
TEST("words::one") { CHECK(std::string("one").size() == 3); }
TEST("words::two") { CHECK(std::string("one two").find(' ') == 3); }
TEST("words::three") { CHECK(std::string("a b c").size() == 5); }
TEST("words::four") { CHECK(std::string(4, 'x') == "xxxx"); }
