#pragma once

#include <string>

#include "support/temp_dir.h"

// A small tmpfs of its own, in a mount namespace private to this test process, so the
// file system can be filled up or made read-only without touching the machine's.
// Mounting needs privileges the machine may not grant: check `available()` and skip
// with `reason()` when it is false.
class ScratchMount {
 public:
  // `options` as for mount -o, e.g. "size=64k" or "nr_inodes=2".
  explicit ScratchMount(const std::string& options);
  ~ScratchMount();
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool available() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

  // Remounts read-only.
  void make_read_only();
  // Writes filler until the file system reports it is full.
  void fill();

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string reason_;
};
