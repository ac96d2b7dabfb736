#include "companion/output_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace torvela::datos {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& cause) {
  throw OutputError("cannot write " + path.string() + ": " + cause);
}

std::string lastSystemCause() { return std::strerror(errno != 0 ? errno : EIO); }

}  // namespace

void writeWholeFile(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  std::error_code ignored;
  errno = 0;
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) fail(path, lastSystemCause());
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) {
    const std::string cause = lastSystemCause();
    std::filesystem::remove(temporary, ignored);
    fail(path, cause);
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, ignored);
    fail(path, error.message());
  }
}

}  // namespace torvela::datos
