#pragma once

// GoogleTest's command-line flags, as the harness takes them: the ones with a harness
// option of the same meaning become that option; the filter and the listing are done
// by the layer over the harness's registry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace testing::internal {

struct GoogleTestFlags {
  std::vector<std::string> options;  // harness options, in the order given
  std::optional<std::string> filter;
  bool list_tests = false;
  std::optional<std::string> xml_output;  // the file's path
  bool xml_output_in_folder = false;       // named after the program: a name not taken yet
  int repeat = 1;  // negative: for ever
  int random_seed = 0;  // as given; 0 when none was
};

// Takes GoogleTest's flags out of `args` (the command line after the program's name),
// leaving the others in their order. Flags that only tune GoogleTest's own machinery are
// accepted and dropped. `program` names the XML file when its path is a folder.
Result<GoogleTestFlags, std::string> take_flags(std::vector<std::string>& args, std::string_view program);

// The flags InitGoogleTest took from the program's command line.
const GoogleTestFlags& program_flags();
// Whether the run writes the JUnit document to a file, as GoogleTest's XML report.
bool xml_report_requested();

// Whether `name` is selected by a --gtest_filter value: ':'-separated patterns with '*'
// and '?', the ones after a '-' excluding.
bool filter_selects(std::string_view filter, std::string_view name);

// The names in GoogleTest's --gtest_list_tests layout: "Suite.\n  Name\n".
std::string list_in_gtest_layout(const std::vector<std::string_view>& names);

}  // namespace testing::internal
