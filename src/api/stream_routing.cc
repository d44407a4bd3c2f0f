// std::cout, std::cerr and std::clog, routed to the output of the test running on the
// writing thread while a run captures output. C stdio and writes to the descriptors
// themselves are not seen here; tests run in child processes capture those.

#include "api/stream_routing.h"

#include <iostream>
#include <mutex>
#include <streambuf>

#include "exec/capture_hooks.h"
#include "exec/test_context.h"

namespace {

// Unbuffered, so that every piece reaches the buffer of the thread that wrote it.
class RoutingBuffer final : public std::streambuf {
 public:
  explicit RoutingBuffer(std::streambuf* original) : original_(original) {}
  std::streambuf* original() const { return original_; }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return put(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override { return put(bytes, count); }

  int sync() override {
    if (capturing_test() != nullptr) return 0;
    return original_->pubsync();
  }

 private:
  static TestContext* capturing_test() {
    TestContext* test = TestContext::current();
    return test != nullptr && test->capturing() ? test : nullptr;
  }

  std::streamsize put(const char* bytes, std::streamsize count) {
    if (TestContext* test = capturing_test()) {
      test->write_output(std::string_view(bytes, static_cast<std::size_t>(count)));
      return count;
    }
    return original_->sputn(bytes, count);
  }

  std::streambuf* original_;
};

struct Routed {
  std::ostream* stream;
  RoutingBuffer buffer;
};

std::ostream* const kStreams[] = {&std::cout, &std::cerr, &std::clog};
alignas(Routed) unsigned char g_storage[std::size(kStreams)][sizeof(Routed)];
Routed* g_routed[std::size(kStreams)] = {};

void start_routing() {
  for (std::size_t i = 0; i < std::size(kStreams); ++i) {
    g_routed[i] = new (g_storage[i]) Routed{kStreams[i], RoutingBuffer(kStreams[i]->rdbuf())};
    kStreams[i]->rdbuf(&g_routed[i]->buffer);
  }
}

void stop_routing() {
  for (std::size_t i = 0; i < std::size(kStreams); ++i) {
    kStreams[i]->flush();
    kStreams[i]->rdbuf(g_routed[i]->buffer.original());
    g_routed[i]->~Routed();
    g_routed[i] = nullptr;
  }
}

}  // namespace

namespace runner::detail {

void route_library_streams() { set_stream_routing({&start_routing, &stop_routing}); }

}  // namespace runner::detail
