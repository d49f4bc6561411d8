// What every benchmark times with: a monotonic clock in seconds, and the median of the rounds.
// (<chrono> does not compile under the project's code page flag, so the clock is read directly.)
#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

namespace sarvoke::bench {

inline double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace sarvoke::bench
