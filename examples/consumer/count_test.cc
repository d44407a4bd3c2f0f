/*
 * Checks count_words on empty text, blanks alone and mixed separators; the ignored test has an
 * empty body.
 */
#include <runner/test.h>

#include "words.h"

TEST("count::empty text has no words") { CHECK(count_words("") == 0); }

TEST("count::spaces alone have no words") { CHECK(count_words(" \t\n ") == 0); }

TEST("count::words between spaces") { CHECK(count_words("  one two\tthree\n") == 3); }

TEST("count::a whole book", ignore("needs the book's text")) {}
