#pragma once

// Benchmarks: a body timed over many iterations.
//
//   BENCH("hash::fnv1a_1k", b) {
//     const std::string data(1000, 'x');   // set-up, not timed
//     b.iter([&] { return fnv1a(data); });  // the result is kept from the optimiser
//   }
//
// Without --bench the body runs once, as a plain test.

// Every test file includes this through <runner/test.h>: it keeps to headers that cost
// the compiler next to nothing, and the clock is read in the library.
#include <cstdint>
#include <new>
#include <type_traits>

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
      const std::uint64_t start = now();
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
      Inputs<Input> inputs;
      std::uint64_t total = 0;
      std::uint64_t batch_limit = 1;
      for (std::uint64_t done = 0; done < iterations;) {
        const std::uint64_t batch = iterations - done < batch_limit ? iterations - done : batch_limit;
        inputs.reset(batch);
        const std::uint64_t made = now();
        while (inputs.count < batch) inputs.add(make);
        const std::uint64_t setup_time = now() - made;
        const std::uint64_t start = now();
        for (std::uint64_t i = 0; i < batch; ++i) {
          Input& input = inputs.at(i);
          if constexpr (std::is_void_v<decltype(run(static_cast<Input&&>(input)))>) {
            run(static_cast<Input&&>(input));
          } else {
            do_not_optimize(run(static_cast<Input&&>(input)));
          }
        }
        total += now() - start;
        done += batch;
        const std::uint64_t limit = batch * kSetupPerBatch / (setup_time > 0 ? setup_time : 1);
        batch_limit = limit < 1 ? 1 : limit > kLargestBatch ? kLargestBatch : limit;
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

  // Nanoseconds on the monotonic clock.
  static std::uint64_t now();
  static std::uint64_t elapsed_since(std::uint64_t start) { return now() - start; }

  // A batch of set-up results, made in place, destroyed before the next batch is made
  // (outside the timing) and when the loop ends.
  template <typename Input>
  struct Inputs {
    Input* items = nullptr;
    std::uint64_t count = 0;
    std::uint64_t capacity = 0;

    Inputs() = default;
    Inputs(const Inputs&) = delete;
    Inputs& operator=(const Inputs&) = delete;
    ~Inputs() {
      clear();
      release();
    }
    void clear() {
      for (; count > 0; --count) items[count - 1].~Input();
    }
    void release() {
      if (items != nullptr) ::operator delete(static_cast<void*>(items), std::align_val_t{alignof(Input)});
      items = nullptr;
      capacity = 0;
    }
    void reset(std::uint64_t size) {
      clear();
      if (size <= capacity) return;
      release();
      items = static_cast<Input*>(::operator new(size * sizeof(Input), std::align_val_t{alignof(Input)}));
      capacity = size;
    }
    template <typename Make>
    void add(Make& make) {
      ::new (static_cast<void*>(items + count)) Input(make());
      ++count;
    }
    Input& at(std::uint64_t i) { return items[i]; }
  };

  bool measuring_ = false;
  bool measured_ = false;
  double median_ = 0;
  double spread_ = 0;
  std::uint64_t iterations_ = 0;
};

}  // namespace runner
