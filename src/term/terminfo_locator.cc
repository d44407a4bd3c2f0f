/*
 * Finds the file that should hold a terminal's compiled description. The environment decides an
 * ordered list of directories, and each is probed for two subdirectories derived from the terminal
 * name's first character. The search stops at the first path that exists; contents are not looked
 * at here.
 */
#include "term/terminfo_locator.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/hex.h"
#include "common/utf8.h"

namespace {

constexpr const char* kSharedDirectory = "/usr/share/terminfo";

// `part` under `base`; an absolute `part` stands for itself.
std::string join_path(std::string_view base, std::string_view part) {
  // Joining "/a" or "/a/" with "b" gives "/a/b" either way.
  if (part.starts_with('/') || base.empty()) return std::string(part);
  std::string path(base);
  if (!path.ends_with('/')) path += '/';
  path += part;
  return path;
}

bool exists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0;
}

// The current user's home directory from the user database.
std::optional<std::string> database_home() {
  std::vector<char> buffer(1024);
  for (;;) {
    passwd record{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found);
    // The buffer doubles from 1024 bytes while the record does not fit. At 1 MiB the growth stops
    // and ERANGE is handled below like other errors.
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
      return std::nullopt;
    }
    // pw_dir points into `buffer`, so the text is copied out before the buffer is destroyed.
    return std::string(found->pw_dir);
  }
}

std::optional<std::string> home_directory(const Environment& environment) {
  const std::optional<std::string_view> home = environment.raw("HOME");
  // An empty HOME counts as unset and leads to the user database.
  if (home && !home->empty()) return std::string(*home);
  return database_home();
}

}  // namespace

std::vector<std::string> terminfo_directories(const Environment& environment) {
  std::vector<std::string> directories;
  if (const auto terminfo = environment.raw("TERMINFO")) directories.emplace_back(*terminfo);
  const std::optional<std::string_view> dirs = environment.raw("TERMINFO_DIRS");
  // A valid TERMINFO_DIRS replaces the home and system directories below, while TERMINFO keeps its
  // place in front. A value that is not UTF-8 is ignored as if unset.
  if (dirs && is_valid_utf8(*dirs)) {
    std::string_view rest = *dirs;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view element = rest.substr(0, colon);
      // An empty element stands for the shared directory: "/a::/b" gives /a, /usr/share/terminfo,
      // /b, and an empty variable gives the shared directory alone.
      directories.emplace_back(element.empty() ? kSharedDirectory : element);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    return directories;
  }
  if (const auto home = home_directory(environment)) directories.push_back(join_path(*home, ".terminfo"));
  for (const char* directory :
       {"/etc/terminfo", "/lib/terminfo", kSharedDirectory, "/boot/system/data/terminfo"}) {
    directories.emplace_back(directory);
  }
  return directories;
}

std::optional<std::string> find_terminal_entry(std::string_view term, const Environment& environment) {
  if (term.empty()) return std::nullopt;
  std::uint32_t code_point = static_cast<unsigned char>(term[0]);
  std::size_t length = utf8_sequence(term, code_point);
  if (length == 0) length = 1;  // not UTF-8: the first byte stands for the character
  const std::string first(term.substr(0, length));
  const std::string hex = lowercase_hex(code_point);
  for (const std::string& directory : terminfo_directories(environment)) {
    if (!exists(directory)) continue;
    // For "xterm" this tries x/xterm, then 78/xterm, because 'x' is code point 0x78. Both are
    // tried in one directory before the next directory is considered.
    for (const std::string* subdirectory : {&first, &hex}) {
      std::string candidate = join_path(join_path(directory, *subdirectory), term);
      if (exists(candidate)) return candidate;
    }
  }
  return std::nullopt;
}
