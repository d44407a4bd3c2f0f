#pragma once

#include <string>

#include <optional>
#include <string_view>

#include "common/io_error.h"

// The file at `path` exists while a run is under way: created when it starts, removed
// when it ends on any path the run itself takes (a result, an error it reports), so a
// process killed or crashed on the way leaves it as evidence for the build system.
// Nothing without a path.
class PrematureExitFile {
 public:
  static IoResult<PrematureExitFile> create(std::optional<std::string_view> path);
  PrematureExitFile(PrematureExitFile&& other) noexcept;
  PrematureExitFile& operator=(PrematureExitFile&&) = delete;
  ~PrematureExitFile();

 private:
  explicit PrematureExitFile(std::string path) : path_(std::move(path)) {}
  std::string path_;
};
