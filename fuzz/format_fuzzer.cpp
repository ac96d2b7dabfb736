// Fuzz target: the format parser, format control and output editing.
// Input: a format text, NUL, then items (a kind byte, then the value bytes).
// Every outcome must be written bytes or a run-time error of the statement.

#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "recordio/fixed_text.h"
#include "recordio/io.h"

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
  return 0;
}
