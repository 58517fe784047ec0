// The proof runs' way of spreading a count of inputs over threads: slices of a fixed size
// handed out in turn, so that the threads stay equally busy where some inputs take the exact
// path much longer than others.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace kivron {

/// Calls `work(first, last, thread)` for every slice [first, last) of [0, count), `slice`
/// inputs long (the last one shorter), on `threads` threads numbered from 0; returns when all
/// are done.
template <class Work>
void forEachSlice(std::uint64_t count, std::uint64_t slice, int threads, const Work& work) {
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (;;) {
        const std::uint64_t first = next.fetch_add(slice);
        if (first >= count) return;
        work(first, std::min(count, first + slice), t);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
}

}  // namespace kivron
