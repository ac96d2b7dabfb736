#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace torvela::datos {

// A file that could not be written; the text names it and the cause.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `content` to a temporary file beside `path` and renames it to
// `path`, so that a reader never sees half a file and a failure leaves an
// older file as it was. Throws OutputError.
void writeWholeFile(const std::filesystem::path& path, std::string_view content);

}  // namespace torvela::datos
