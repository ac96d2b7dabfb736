// Checks the shortest digits of companion/json_writer.cpp against
// std::to_chars for every finite nonzero float, both signs, all 2^32 bit
// patterns split over THREADS threads (8 unless told):
//
//   g++ -O2 -std=c++20 -I. tools/check_float_decimal.cpp companion/json_writer.cpp
//       -pthread -o check_float_decimal     (one command line)
//   ./check_float_decimal [THREADS]
//
// Each float's digits are written in the library's scientific form
// ("-1.2345e-07") and compared with its text; prints the first differences
// and the counts, and exits with 1 when any differ.

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "companion/json_writer.h"

namespace {

// digits * 10^exponent as d.ddde+XX, with a minus for a negative float.
char* scientific(char* out, bool negative, torvela::datos::ShortestDigits d) {
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, d.digits).ptr;
  const int count = static_cast<int>(end - digits);
  if (negative) *out++ = '-';
  *out++ = digits[0];
  if (count > 1) {
    *out++ = '.';
    out = std::copy(digits + 1, end, out);
  }
  const int exponent = d.exponent + count - 1;
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, out + 4, magnitude).ptr;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 8u;
  if (threads == 0 || threads > 64) {
    std::fputs("usage: check_float_decimal [THREADS]\n", stderr);
    return 64;
  }
  std::atomic<std::uint64_t> checked{0}, differing{0};
  std::mutex printing;
  std::vector<std::thread> workers;
  constexpr std::uint64_t Patterns = std::uint64_t{1} << 32;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      std::uint64_t count = 0, bad = 0;
      for (std::uint64_t b = Patterns * t / threads; b < Patterns * (t + 1) / threads; ++b) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(b));
        if (!std::isfinite(value) || value == 0.0f) continue;
        char expected[48], actual[48];
        char* expectedEnd =
            std::to_chars(expected, expected + sizeof expected, value, std::chars_format::scientific).ptr;
        char* actualEnd = scientific(actual, value < 0, torvela::datos::shortestDigits(std::fabs(value)));
        ++count;
        if (expectedEnd - expected != actualEnd - actual ||
            std::memcmp(expected, actual, static_cast<std::size_t>(expectedEnd - expected)) != 0) {
          if (++bad <= 10) {
            const std::lock_guard<std::mutex> lock(printing);
            std::printf("0x%08x: library %.*s, ours %.*s\n", static_cast<unsigned>(b),
                        static_cast<int>(expectedEnd - expected), expected, static_cast<int>(actualEnd - actual),
                        actual);
          }
        }
      }
      checked += count;
      differing += bad;
    });
  for (std::thread& w : workers) w.join();
  std::printf("%llu finite nonzero floats checked, %llu differ\n", static_cast<unsigned long long>(checked.load()),
              static_cast<unsigned long long>(differing.load()));
  return differing == 0 ? 0 : 1;
}
