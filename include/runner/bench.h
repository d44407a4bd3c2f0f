#pragma once

// Benchmarks: a body timed over many iterations.
//
//   BENCH("hash::fnv1a_1k", b) {
//     const std::string data(1000, 'x');   // set-up, not timed
//     b.iter([&] { return fnv1a(data); });  // the result is kept from the optimiser
//   }
//
// Without --bench the body runs once, as a plain test.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace runner {

namespace detail {
struct BencherAccess;
}

// Keeps the optimiser from removing the computation of `value`, or from assuming
// anything about memory around it.
template <typename T>
inline void do_not_optimize(T const& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

template <typename T>
inline void do_not_optimize(T& value) {
  asm volatile("" : "+r,m"(value) : : "memory");
}

// The timer a benchmark's body receives.
class Bencher {
 public:
  Bencher(const Bencher&) = delete;
  Bencher& operator=(const Bencher&) = delete;

  // Times `body` over as many iterations as a stable figure needs. What it returns is
  // kept, so the work that computes it is not optimised away.
  template <typename Body>
  void iter(Body&& body) {
    measure(&body, [](void* context, std::uint64_t iterations) -> std::uint64_t {
      auto& run = *static_cast<std::remove_reference_t<Body>*>(context);
      const auto start = std::chrono::steady_clock::now();
      for (std::uint64_t i = 0; i < iterations; ++i) {
        if constexpr (std::is_void_v<decltype(run())>) {
          run();
        } else {
          do_not_optimize(run());
        }
      }
      return elapsed_since(start);
    });
  }

  // Like iter, but `setup()` makes a fresh input for each iteration outside the timing,
  // and `body(input)` is timed. Inputs are made in batches, so the clock is read once
  // per batch rather than around every iteration: up to 1024 cheap inputs at a time,
  // fewer as making them takes longer (about 100 microseconds of set-up a batch), so
  // large inputs are not all held at once.
  template <typename Setup, typename Body>
  void iter_with_setup(Setup&& setup, Body&& body) {
    struct Pair {
      std::remove_reference_t<Setup>& setup;
      std::remove_reference_t<Body>& body;
    } pair{setup, body};
    measure(&pair, [](void* context, std::uint64_t iterations) -> std::uint64_t {
      constexpr std::uint64_t kSetupPerBatch = 100'000;  // nanoseconds
      constexpr std::uint64_t kLargestBatch = 1024;
      auto& [make, run] = *static_cast<Pair*>(context);
      using Input = decltype(make());
      std::vector<Input> inputs;
      std::uint64_t total = 0;
      std::uint64_t batch_limit = 1;
      for (std::uint64_t done = 0; done < iterations;) {
        const std::uint64_t batch = std::min(iterations - done, batch_limit);
        inputs.clear();
        const auto made = std::chrono::steady_clock::now();
        for (std::uint64_t i = 0; i < batch; ++i) inputs.push_back(make());
        const std::uint64_t setup_time = elapsed_since(made);
        const auto start = std::chrono::steady_clock::now();
        for (Input& input : inputs) {
          if constexpr (std::is_void_v<decltype(run(std::move(input)))>) {
            run(std::move(input));
          } else {
            do_not_optimize(run(std::move(input)));
          }
        }
        total += elapsed_since(start);
        done += batch;
        batch_limit = std::clamp<std::uint64_t>(batch * kSetupPerBatch / std::max<std::uint64_t>(setup_time, 1), 1,
                                                kLargestBatch);
      }
      return total;
    });
  }

 private:
  friend struct detail::BencherAccess;
  // Runs the body `iterations` times; returns the timed nanoseconds.
  using Loop = std::uint64_t (*)(void* context, std::uint64_t iterations);

  Bencher() = default;
  void measure(void* context, Loop loop);

  static std::uint64_t elapsed_since(std::chrono::steady_clock::time_point start) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
  }

  bool measuring_ = false;
  bool measured_ = false;
  double median_ = 0;
  double spread_ = 0;
  std::uint64_t iterations_ = 0;
};

}  // namespace runner
