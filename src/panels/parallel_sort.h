// A stable sort that spreads large inputs over the worker pool: the parts
// are sorted on their own (in one scratch area made beforehand), then
// merged pairwise (left part first on ties), which gives exactly the order
// of one stable sort. Every merge round, the last one too, is cut into as
// many pieces as there are workers.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/dir_scan_pool.h"

namespace kx {

inline constexpr size_t PARALLEL_SORT_MINIMUM = 1 << 16;

namespace detail {

// How many of the first k merged elements come from a (a wins ties).
template <typename T, typename Less>
size_t mergeSplit(const T* a, size_t na, const T* b, size_t nb, size_t k, Less& less) {
  size_t lo = k > nb ? k - nb : 0;
  size_t hi = std::min(k, na);
  while (lo < hi) {
    size_t i = lo + (hi - lo) / 2;
    size_t j = k - i;
    // a[i] goes before b[j - 1]: more of a belongs to the first k.
    if (j > 0 && !less(b[j - 1], a[i]))
      lo = i + 1;
    else
      hi = i;
  }
  return lo;
}

// A stable sort of n elements with a scratch area of the same length, so
// that the workers take no memory of their own (each thread's allocator
// would keep what it was given): short runs by insertion, then merges
// back and forth between the two areas. The result is in data.
template <typename T, typename Less>
void stableSortWithBuffer(T* data, T* buffer, size_t n, Less& less) {
  constexpr size_t kRun = 24;
  for (size_t lo = 0; lo < n; lo += kRun) {
    size_t hi = std::min(n, lo + kRun);
    for (size_t i = lo + 1; i < hi; ++i) {
      T value = std::move(data[i]);
      size_t j = i;
      for (; j > lo && less(value, data[j - 1]); --j) data[j] = std::move(data[j - 1]);
      data[j] = std::move(value);
    }
  }
  T* from = data;
  T* to = buffer;
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
      std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, less);
    }
    std::swap(from, to);
  }
  if (from != data) std::move(from, from + n, data);
}

}  // namespace detail

template <typename T, typename Less>
void parallelStableSort(std::vector<T>& items, Less less, unsigned maxThreads = 8) {
  const size_t n = items.size();
  unsigned parts = std::min(maxThreads, poolWidth());
  if (n < PARALLEL_SORT_MINIMUM || parts < 2) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  // Part boundaries; a power of two so that the merges pair up evenly.
  unsigned p = 1;
  while (p * 2 <= parts) p *= 2;
  std::vector<size_t> bounds(p + 1);
  for (unsigned i = 0; i <= p; ++i) bounds[i] = n * i / p;
  T* data = items.data();
  std::vector<T> other(n);
  runInPool(p, [&](unsigned i) {
    size_t lo = bounds[i];
    detail::stableSortWithBuffer(data + lo, other.data() + lo, bounds[i + 1] - lo, less);
  });

  T* from = data;
  T* to = other.data();
  for (unsigned width = 1; width < p; width *= 2) {
    unsigned merges = p / (2 * width);
    unsigned pieces = std::max(1u, parts / merges);
    runInPool(merges * pieces, [&](unsigned task) {
      unsigned m = task / pieces, piece = task % pieces;
      size_t lo = bounds[2 * width * m], mid = bounds[2 * width * m + width],
             hi = bounds[2 * width * (m + 1)];
      const T* a = from + lo;
      const T* b = from + mid;
      size_t na = mid - lo, nb = hi - mid, total = na + nb;
      size_t k0 = total * piece / pieces, k1 = total * (piece + 1) / pieces;
      size_t i0 = detail::mergeSplit(a, na, b, nb, k0, less);
      size_t i1 = detail::mergeSplit(a, na, b, nb, k1, less);
      std::merge(a + i0, a + i1, b + (k0 - i0), b + (k1 - i1), to + lo + k0, less);
    });
    std::swap(from, to);
  }
  if (from != data) items.swap(other);
}

}  // namespace kx
