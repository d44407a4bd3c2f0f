#pragma once

#include <runner/detail/registration.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Descriptors made while the test runs, each record followed by its texts as TEST lays
// them out; the records stay where they are while more are added.
struct MadeDescriptors {
  std::deque<std::vector<runner::detail::TestRecord>> records;
  std::vector<runner::detail::TestDescriptor> descriptors;

  void add(const std::string& name, const std::string& file = "a.cc", std::uint32_t line = 1) {
    runner::detail::TestRecord head;
    head.line = line;
    head.name_size = static_cast<std::uint32_t>(name.size());
    head.file_size = static_cast<std::uint32_t>(file.size());
    const std::string texts = name + '\0' + file + std::string(4, '\0');
    std::vector<runner::detail::TestRecord>& record =
        records.emplace_back(2 + texts.size() / sizeof(runner::detail::TestRecord), head);
    std::memcpy(static_cast<void*>(&record[1]), texts.data(), texts.size());
    descriptors.push_back({&record[0], static_cast<void (*)()>(nullptr)});
  }
};
