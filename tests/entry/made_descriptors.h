#pragma once

#include <runner/detail/registration.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

// Descriptors made while the test runs, each record followed by its texts as TEST lays
// them out. A descriptor says where its record is as a 32-bit distance, as within one
// program, so descriptors and records share one block, laid out again after an add.
class MadeDescriptors {
 public:
  void add(const std::string& name, const std::string& file = "a.cc", std::uint32_t line = 1) {
    tests_.push_back({name, file, line});
  }

  std::span<const runner::detail::TestDescriptor> descriptors() const {
    if (laid_out_ != tests_.size()) lay_out();
    return {reinterpret_cast<const runner::detail::TestDescriptor*>(block_.data()), tests_.size()};
  }

 private:
  struct Test {
    std::string name;
    std::string file;
    std::uint32_t line;
  };
  using Word = std::uint32_t;

  static std::size_t words(std::size_t bytes) { return (bytes + sizeof(Word) - 1) / sizeof(Word); }
  static std::string texts_of(const Test& test) { return test.name + '\0' + test.file + std::string(4, '\0'); }

  void lay_out() const {
    using runner::detail::TestDescriptor;
    using runner::detail::TestRecord;
    std::size_t size = words(tests_.size() * sizeof(TestDescriptor));
    for (const Test& test : tests_) size += words(sizeof(TestRecord) + texts_of(test).size());
    block_.assign(size, 0);
    auto* descriptors = reinterpret_cast<TestDescriptor*>(block_.data());
    std::size_t at = words(tests_.size() * sizeof(TestDescriptor));
    for (std::size_t i = 0; i < tests_.size(); ++i) {
      const Test& test = tests_[i];
      auto* record = new (&block_[at]) TestRecord;
      record->line = test.line;
      record->name_size = static_cast<std::uint32_t>(test.name.size());
      record->file_size = static_cast<std::uint32_t>(test.file.size());
      const std::string texts = texts_of(test);
      std::memcpy(record + 1, texts.data(), texts.size());
      at += words(sizeof(TestRecord) + texts.size());
      new (&descriptors[i]) TestDescriptor;
      descriptors[i].point_at(*record, 0, runner::detail::name_hash(test.name.data(), record->name_size));
    }
    laid_out_ = tests_.size();
  }

  std::vector<Test> tests_;
  mutable std::vector<Word> block_;
  mutable std::size_t laid_out_ = 0;
};
