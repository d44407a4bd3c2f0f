/*
 * Adds a JUnit file to a run that already has a writer. The existing writer is wrapped together
 * with a JunitWriter on the new file, and the pair then stands in for it, so the caller keeps
 * sending events to one writer.
 */
#include "report/xml_output_file.h"

#include <string>
#include <utility>

#include "common/output.h"
#include "report/junit_writer.h"

namespace {

// Hands every event to the run's own writer, then to the file's; the first error stops.
class BothWriters final : public ReportWriter {
 public:
  BothWriters(std::unique_ptr<ReportWriter> first, std::unique_ptr<ReportWriter> second)
      : first_(std::move(first)), second_(std::move(second)) {}

  IoResult<> begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override {
    return both(&ReportWriter::begin_run, test_count, shuffle_seed);
  }
  IoResult<> test_started(const TestEntry& test) override { return both(&ReportWriter::test_started, test); }
  IoResult<> test_timed_out(const TestEntry& test) override {
    return both(&ReportWriter::test_timed_out, test);
  }
  IoResult<> test_result(const TestResult& result) override {
    return both(&ReportWriter::test_result, result);
  }
  IoResult<bool> end_run(const RunSummary& summary) override {
    // The verdict comes from the first writer. The second one's verdict is dropped and just its
    // error matters.
    IoResult<bool> passed = first_->end_run(summary);
    if (!passed) return passed;
    if (auto written = second_->end_run(summary); !written) return written;
    return passed;
  }

 private:
  // Params come from the member pointer and Args from the call, since the two may differ in
  // reference and const. The arguments are passed on without std::forward because both writers
  // need them.
  template <typename... Params, typename... Args>
  IoResult<> both(IoResult<> (ReportWriter::*event)(Params...), Args&&... args) {
    if (auto done = (first_.get()->*event)(args...); !done) return done;
    return (second_.get()->*event)(args...);
  }

  std::unique_ptr<ReportWriter> first_;
  std::unique_ptr<ReportWriter> second_;
};

}  // namespace

IoResult<> add_xml_output_file(std::unique_ptr<ReportWriter>& writer, std::optional<std::string_view> path) {
  if (!path) return {};
  // Comes before writer is touched, so on failure the caller still holds its original writer.
  auto created = FileOutput::create(std::string(*path));
  if (!created) return io_failure(created.error());
  auto junit = std::make_unique<JunitWriter>(ReportSink(std::move(*created)));
  writer = std::make_unique<BothWriters>(std::move(writer), std::move(junit));
  return {};
}
