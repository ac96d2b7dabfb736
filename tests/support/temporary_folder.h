#pragma once

// A fresh folder under the system's temporary folder, made with the standard
// library alone so that the tests build wherever the program does.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace torvela::testing {

inline std::filesystem::path makeTemporaryFolder(std::string_view prefix) {
  namespace fs = std::filesystem;
  static std::mt19937_64 names(std::random_device{}() ^
                               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const fs::path parent = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = parent / (std::string(prefix) + std::to_string(names() % 1000000000u));
    std::error_code error;
    if (fs::create_directory(candidate, error)) return candidate;
    if (error) throw fs::filesystem_error("cannot make a temporary folder", candidate, error);
  }
  throw std::runtime_error("cannot make a temporary folder under " + parent.string());
}

}  // namespace torvela::testing
