/*
 * Checks the order and content of the words split_words returns.
 */
#include <runner/test.h>

#include <string>
#include <vector>

#include "words.h"

TEST("split::keeps words in order") {
  CHECK(split_words("b a c") == std::vector<std::string>{"b", "a", "c"});
}

TEST("split::keeps letters beyond ASCII together: grüße, café") {
  CHECK(split_words("grüße café") == std::vector<std::string>{"grüße", "café"});
}

TEST("split::keeps punctuation with its word") {
  // A failed REQUIRE ends the test, so [0] below has an element to read.
  REQUIRE(split_words("[a]; \"b\"").size() == 2);
  CHECK(split_words("[a]; \"b\"")[0] == "[a];");
}
