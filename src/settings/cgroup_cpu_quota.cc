/*
 * Works out how many processors the CPU quota of this process's cgroup allows. /proc/self/cgroup
 * gives the process's path in the hierarchy and /proc/self/mountinfo gives where that hierarchy is
 * mounted; cgroup_directory joins the two into a directory. tightest_limit climbs from there to
 * the mount point and keeps the smallest limit, reading the files through a function chosen for v1
 * or the unified hierarchy. A file that is unreadable or malformed counts as no limit rather than
 * as an error.
 */
#include "settings/cgroup_cpu_quota.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "settings/unsigned_number.h"

namespace {

// The files read here are a few lines long; anything beyond this is not one of them.
constexpr std::size_t kMaxFileSize = 1 << 20;

std::optional<std::string> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string contents;
  char buffer[4096];
  // Reads until end of file, as one read may return just a part. The size is checked before the
  // read, so the contents can pass the maximum by less than one buffer.
  while (contents.size() < kMaxFileSize) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (count == 0) break;
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return contents;
}

// The parts are views into text, which must outlive them. Empty parts are kept: "a,,b" gives "a",
// "" and "b", and empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  parts.reserve(static_cast<std::size_t>(std::ranges::count(text, separator)) + 1);
  while (true) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines = split(text, '\n');
  std::erase(lines, std::string_view());
  return lines;
}

bool lists_controller(std::string_view list, std::string_view controller) {
  // Compares whole names, so "cpu,cpuacct" lists cpu but "cpuset" does not.
  const std::vector<std::string_view> names = split(list, ',');
  return std::ranges::find(names, controller) != names.end();
}

struct Mount {
  std::string root;   // the hierarchy path mounted
  std::string point;  // where it is mounted
};

// This process's cgroup in the unified hierarchy and in the v1 `cpu` hierarchy.
struct ProcessCgroups {
  std::optional<std::string> unified;
  std::optional<std::string> cpu;
};

ProcessCgroups parse_process_cgroups(std::string_view contents) {
  ProcessCgroups cgroups;
  for (const std::string_view line : lines_of(contents)) {
    // A line reads id:controllers:path. "0::/app" sets unified and "4:cpu,cpuacct:/app" sets cpu.
    // Nothing is split after the second colon, so a path may contain colons itself.
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    const std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    if (id == "0" && controllers.empty()) {
      cgroups.unified = std::string(path);
    } else if (lists_controller(controllers, "cpu")) {
      cgroups.cpu = std::string(path);
    }
  }
  return cgroups;
}

struct CgroupMounts {
  std::optional<Mount> unified;
  std::optional<Mount> cpu;
};

CgroupMounts parse_mounts(std::string_view mountinfo) {
  CgroupMounts mounts;
  for (const std::string_view line : lines_of(mountinfo)) {
    // Most mounts are not cgroups; skip them before splitting (spaces in paths are escaped).
    if (line.find(" - cgroup") == std::string_view::npos) continue;
    const std::vector<std::string_view> fields = split(line, ' ');
    // Optional fields end at a lone "-"; file-system type, source and options follow.
    const auto separator = std::ranges::find(fields, std::string_view("-"));
    // Six fixed fields come before the "-", with the root at index 3 and the mount point at 4, and
    // three fields must follow it. If there is no "-", separator equals end and the second test
    // rejects the line.
    if (separator - fields.begin() < 6 || fields.end() - separator < 4) continue;
    const std::string_view type = separator[1];
    const std::string_view options = separator[3];
    Mount mount{std::string(fields[3]), std::string(fields[4])};
    // The first mount of each kind is kept and later ones are ignored.
    if (type == "cgroup2" && !mounts.unified) {
      mounts.unified = std::move(mount);
    } else if (type == "cgroup" && !mounts.cpu && lists_controller(options, "cpu")) {
      mounts.cpu = std::move(mount);
    }
  }
  return mounts;
}

// Where `path` of the hierarchy appears under `mount`, or none when the mount does not
// show it.
std::optional<std::string> cgroup_directory(const Mount& mount, std::string_view path) {
  // With root "/box" mounted at "/sys/fs/cgroup", the path "/box/app" becomes "/sys/fs/cgroup/app"
  // and "/box" becomes the mount point itself.
  std::string_view relative = path;
  if (mount.root != "/") {
    if (!path.starts_with(mount.root)) return std::nullopt;
    relative.remove_prefix(mount.root.size());
    // The prefix must end at a path component: root "/box" is a textual prefix of "/boxer" but
    // does not contain it.
    if (!relative.empty() && relative.front() != '/') return std::nullopt;
  }
  while (!relative.empty() && relative.back() == '/') relative.remove_suffix(1);
  std::string point = mount.point;
  while (point.size() > 1 && point.back() == '/') point.pop_back();
  if (relative.empty()) return point;
  // Joining would give a double slash here, as relative already starts with one.
  if (point == "/") return std::string(relative);
  return point + std::string(relative);
}

std::string parent_directory(const std::string& directory) {
  const std::size_t slash = directory.rfind('/');
  // "/a/b" gives "/a", and "/a" gives "/", where cutting at the slash would leave an empty string.
  if (slash == 0 || slash == std::string::npos) return "/";
  return directory.substr(0, slash);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

// The zero check on the period guards the division in processors_for_quota.
std::optional<std::uint64_t> limit_from(std::string_view quota, std::string_view period) {
  const auto quota_value = parse_unsigned(quota);
  const auto period_value = parse_unsigned(period);
  // "max" and -1 mean no quota.
  if (!quota_value || !period_value || *period_value == 0) return std::nullopt;
  return processors_for_quota(*quota_value, *period_value);
}

// Unified hierarchy: "QUOTA PERIOD" in cpu.max.
std::optional<std::uint64_t> cpu_max_limit(const std::string& root, const std::string& directory) {
  const std::optional<std::string> contents = read_file(root + directory + "/cpu.max");
  if (!contents) return std::nullopt;
  const std::vector<std::string_view> fields = split(trimmed(*contents), ' ');
  // An unlimited cgroup, such as "max 100000", passes this test and is turned into no limit by
  // limit_from.
  if (fields.size() != 2) return std::nullopt;
  return limit_from(fields[0], fields[1]);
}

// v1: the CFS quota and period in microseconds, each in a file of its own.
std::optional<std::uint64_t> cfs_limit(const std::string& root, const std::string& directory) {
  const std::optional<std::string> quota = read_file(root + directory + "/cpu.cfs_quota_us");
  // No quota (-1) needs no period: most cgroups have none.
  if (!quota || !parse_unsigned(trimmed(*quota))) return std::nullopt;
  const std::optional<std::string> period = read_file(root + directory + "/cpu.cfs_period_us");
  if (!period) return std::nullopt;
  return limit_from(trimmed(*quota), trimmed(*period));
}

using LimitReader = std::optional<std::uint64_t> (*)(const std::string& root,
                                                     const std::string& directory);

// The tightest limit from the process's cgroup up to the top of the mounted hierarchy.
std::optional<std::uint64_t> tightest_limit(const std::string& root, const Mount& mount,
                                            std::string_view path, LimitReader read_limit) {
  std::optional<std::string> directory = cgroup_directory(mount, path);
  if (!directory) return std::nullopt;
  // The dereference holds because a mount shows its own root: nothing is left of the path, and the
  // mount point comes back without trailing slashes.
  const std::string top = *cgroup_directory(mount, mount.root);
  std::optional<std::uint64_t> tightest;
  while (true) {
    // A quota on a parent also binds its children, so a limit of 4 here and 2 one level up gives
    // 2. Levels without a limit are passed over.
    if (const auto limit = read_limit(root, *directory)) {
      tightest = tightest ? std::min(*tightest, *limit) : *limit;
    }
    // The length test backs up the comparison: each step up shortens the directory, so the climb
    // stops even if it does not meet top exactly.
    if (*directory == top || directory->size() <= top.size()) break;
    *directory = parent_directory(*directory);
  }
  return tightest;
}

}  // namespace

std::uint64_t processors_for_quota(std::uint64_t quota, std::uint64_t period) {
  // Rounds down but not below one: 250000 over 100000 gives 2, and 50000 over 100000 gives 1.
  // period must not be zero.
  return std::max<std::uint64_t>(quota / period, 1);
}

// root is put in front of each path read, so an empty string means the running system. No result
// can mean either that no quota is set or that the files could not be read.
std::optional<std::uint64_t> cgroup_cpu_limit(const std::string& root) {
  const std::optional<std::string> cgroup_file = read_file(root + "/proc/self/cgroup");
  const std::optional<std::string> mountinfo = read_file(root + "/proc/self/mountinfo");
  if (!cgroup_file || !mountinfo) return std::nullopt;
  const ProcessCgroups cgroups = parse_process_cgroups(*cgroup_file);
  const CgroupMounts mounts = parse_mounts(*mountinfo);
  if (cgroups.unified && mounts.unified) {
    // Without a limit here the v1 hierarchy is tried next, because a system can mount both and
    // keep the cpu controller in v1.
    if (auto limit = tightest_limit(root, *mounts.unified, *cgroups.unified, &cpu_max_limit)) {
      return limit;
    }
  }
  if (cgroups.cpu && mounts.cpu) {
    return tightest_limit(root, *mounts.cpu, *cgroups.cpu, &cfs_limit);
  }
  return std::nullopt;
}
