#pragma once

#include <string>

#include "common/environment.h"
#include "common/io_error.h"

inline constexpr const char* kPrematureExitFileVariable = "TEST_PREMATURE_EXIT_FILE";

// The file TEST_PREMATURE_EXIT_FILE names exists while a run is under way: created when
// it starts, removed when it ends on any path the run itself takes (a result, an error
// it reports), so a process killed or crashed on the way leaves it as evidence for the
// build system. Nothing when the variable is unset.
class PrematureExitFile {
 public:
  static IoResult<PrematureExitFile> create(const Environment& environment);
  PrematureExitFile(PrematureExitFile&& other) noexcept;
  PrematureExitFile& operator=(PrematureExitFile&&) = delete;
  ~PrematureExitFile();

 private:
  explicit PrematureExitFile(std::string path) : path_(std::move(path)) {}
  std::string path_;
};
