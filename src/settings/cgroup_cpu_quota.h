#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How many processors the control-group quotas on this process's cgroup and its
// ancestors allow (the tightest one counts), or none when no quota applies. The unified
// hierarchy's `cpu.max` is consulted first, then the v1 CFS quota of the `cpu`
// controller. Every file is read at `root` + its usual path: "" for this system.
std::optional<std::uint64_t> cgroup_cpu_limit(const std::string& root = "");

// Processors a quota of `quota` per `period` allows: the whole part, at least 1.
std::uint64_t processors_for_quota(std::uint64_t quota, std::uint64_t period);
