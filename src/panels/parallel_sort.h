// A stable sort that spreads large inputs over several threads: the parts
// are sorted on their own, then merged pairwise (left part first on ties),
// which gives exactly the order of one stable sort.
#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace kx {

inline constexpr size_t PARALLEL_SORT_MINIMUM = 1 << 16;

template <typename T, typename Less>
void parallelStableSort(std::vector<T>& items, Less less, unsigned maxThreads = 8) {
  const size_t n = items.size();
  unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  unsigned parts = std::min(maxThreads, hw);
  if (n < PARALLEL_SORT_MINIMUM || parts < 2) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  // Part boundaries; a power of two so that the merges pair up evenly.
  unsigned p = 1;
  while (p * 2 <= parts) p *= 2;
  std::vector<size_t> bounds(p + 1);
  for (unsigned i = 0; i <= p; ++i) bounds[i] = n * i / p;
  auto begin = items.begin();
  {
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < p; ++i)
      threads.emplace_back([&, i] { std::stable_sort(begin + bounds[i], begin + bounds[i + 1], less); });
    std::stable_sort(begin + bounds[0], begin + bounds[1], less);
    for (std::thread& t : threads) t.join();
  }
  for (unsigned width = 1; width < p; width *= 2) {
    std::vector<std::thread> threads;
    for (unsigned i = 0; i + width < p; i += 2 * width) {
      size_t lo = bounds[i], mid = bounds[i + width], hi = bounds[std::min(i + 2 * width, p)];
      threads.emplace_back(
          [&, lo, mid, hi] { std::inplace_merge(begin + lo, begin + mid, begin + hi, less); });
    }
    for (std::thread& t : threads) t.join();
  }
}

}  // namespace kx
