#pragma once

#include <string>

// A fresh directory under /tmp, removed with everything in it at the end of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes `content` to `name` inside the directory (parents created) and returns its path.
  std::string write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};
