// Fuzz target: the format parser, format control and output editing.
// Input: a format text, NUL, then items (a kind byte, then the value bytes).
// Every outcome must be written bytes or a run-time error of the statement.

#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "recordio/fixed_text.h"
#include "recordio/io.h"
#include "recordio/units.h"

namespace {

constexpr std::size_t MaxItems = 64;

std::vector<rio::OutItem> readItems(fuzz::Input& input) {
  std::vector<rio::OutItem> items;
  while (!input.empty() && items.size() < MaxItems) {
    switch (input.byte() % 4) {
      case 0:
        items.emplace_back(input.value<int32_t>());
        break;
      case 1:
        items.emplace_back(input.value<float>());
        break;
      case 2:
        items.emplace_back(rio::Complex{input.value<float>(), input.value<float>()});
        break;
      default:
        items.emplace_back(input.take(input.byte() % 100));
        break;
    }
  }
  return items;
}

template <class Statement>
bool attempt(Statement&& statement) {
  try {
    statement();
    return true;
  } catch (const rio::RuntimeError&) {
    return false;
  }
}

// The bytes of a descriptor from its start.
std::string contentOf(int fd) {
  std::string content;
  char chunk[4096];
  for (off_t at = 0;; at += static_cast<off_t>(sizeof chunk)) {
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
    if (got <= 0) break;
    content.append(chunk, static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < sizeof chunk) break;
  }
  return content;
}

// What one statement writes to standard output (a file, so buffered), after
// `before` was written there, and the cause of its failure.
struct Written {
  std::string bytes;
  std::string cause;
  bool operator==(const Written&) const = default;
};

Written writeToOutput(std::string_view format, const std::vector<rio::OutItem>& items, const std::string& before,
                      bool planned = true) {
  const fuzz::ContentFd output("");
  Written written;
  {
    rio::Io io(rio::ConsoleStreams{fuzz::nullOutput(), output.fd(), fuzz::nullOutput()});
    io.setPlannedOutput(planned);
    if (!before.empty()) io.write(6, "(A)", std::string_view(before));
    try {
      io.writeItems(6, format, items);
    } catch (const rio::RuntimeError& error) {
      written.cause = error.cause();
    }
    attempt([&] { io.closeAll(); });
  }
  written.bytes = contentOf(output.fd());
  return written;
}

// A statement goes its planned way where the buffer has room for all it
// plans to write, after the records the buffer holds are written out where
// they leave it none, and item by item where no plan covers it: every way
// must write the same bytes and fail alike. The statement is written alone
// and after a record that leaves the buffer no room, each planned and item
// by item.
void compareWithAFullBuffer(std::string_view format, const std::vector<rio::OutItem>& items) {
  const std::string filler(rio::StreamBufferSize - 4, 'f');
  const std::string fillerRecord = filler + "\r\n";
  const Written alone = writeToOutput(format, items, "");
  for (const bool planned : {true, false}) {
    Written afterFiller = writeToOutput(format, items, filler, planned);
    if (afterFiller.bytes.compare(0, fillerRecord.size(), fillerRecord) != 0) __builtin_trap();
    afterFiller.bytes.erase(0, fillerRecord.size());
    if (!(afterFiller == alone)) __builtin_trap();
  }
  if (!(writeToOutput(format, items, "", false) == alone)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::string_view format = input.part();
  const std::vector<rio::OutItem> items = readItems(input);
  rio::Io io(rio::ConsoleStreams{fuzz::nullOutput(), fuzz::nullOutput()});

  // A unit statement, twice: the second finds the parsed format by address.
  attempt([&] { io.writeItems(6, format, items); });
  attempt([&] { io.writeItems(6, format, items); });
  // An internal write whose record then serves as a format built at run time.
  rio::FixedText<50> built;
  if (attempt([&] { io.writeInternalItems(built, format, items); })) {
    attempt([&] { io.writeItems(6, built.view(), items); });
  }
  // The same buffer with other content must not find the old program.
  std::vector<char> copy(format.begin(), format.end());
  attempt([&] { io.writeItems(6, std::string_view(copy.data(), copy.size()), items); });
  if (!copy.empty()) {
    copy.back() = ')';
    attempt([&] { io.writeItems(6, std::string_view(copy.data(), copy.size()), items); });
  }
  attempt([&] { io.closeAll(); });
  compareWithAFullBuffer(format, items);
  return 0;
}
