#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/environment.h"
#include "common/test_entry.h"

// Selection by the words of the tags mark, from the environment rather than an option,
// so that the command line and its help stay as they are.
inline constexpr const char* kTagsVariable = "RUNNER_TAGS";

// "fast,db+slow,!flaky": terms separated by commas; a term of tags joined by "+" asks
// for all of them; one starting with "!" rules its tag out. A test is kept when it has
// no ruled-out tag and, if there are asking terms, satisfies one of them. Spaces around
// words and empty terms are ignored.
struct TagExpression {
  std::vector<std::vector<std::string>> wanted;  // any of these, each of all its tags
  std::vector<std::string> ruled_out;
};

TagExpression parse_tag_expression(std::string_view text);

// Whether `tags` (words separated by spaces or commas) satisfy `expression`.
bool tags_match(const TagExpression& expression, std::string_view tags);

// The expression RUNNER_TAGS holds; nothing when it is unset or has no term.
std::optional<TagExpression> env_tags(const Environment& environment);
