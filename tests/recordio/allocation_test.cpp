#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "recordio/io.h"
#include "tests/recordio/console_capture.h"
#include "tests/support/temporary_folder.h"

// The replaced operators pair malloc with free, which the compiler cannot see
// through once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts every allocation of the test program, so that a test can tell
// whether a stretch of code allocated at all.
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(SteadyState, OutputStatementsAllocateNothing) {
  rio::testing::ConsoleCapture console;
  rio::Io& io = console.io();
  rio::FixedText<50> rowFormat;
  const auto statements = [&] {
    io.writeInternal(rowFormat, "(8H(11X'(',I1,22H(F7.4,'+j',F7.4),' )'))", int32_t{3});
    io.write(6, rowFormat.view(), rio::Complex{1.0f, -2.0f}, rio::Complex{0.5f, 0.25f}, rio::Complex{3.0f, 4.0f});
    io.write(6, "(/' ARCHIVO FUENTE = ',A34)", "LINEA1.LAT");
    io.write(6, "(I2,F11.4,F11.4,F8.4,F8.3,F9.3,F8.3,5X,I3,6X,F6.3)", int32_t{1}, 0.157f, 19.0f, 7.676f, -4.5f, 15.0f,
             5.0f, int32_t{1}, 0.0f);
    io.writeFree(6, "ERROR DATOS POSICION CONDUCTORES");
  };
  const long start = allocations.load();
  statements();  // parses and caches the formats
  ASSERT_GT(allocations.load() - start, 0) << "the counter must see the parsing";
  const long before = allocations.load();
  for (int i = 0; i < 200; ++i) statements();
  EXPECT_EQ(allocations.load() - before, 0);
}

// Formats "(I1)" .. "(I9)" side by side, each at an address of its own.
constexpr std::size_t ManyFormats = 300;
constexpr auto ManyTexts = [] {
  std::array<char, 4 * ManyFormats> texts{};
  for (std::size_t i = 0; i < ManyFormats; ++i) {
    const char format[] = {'(', 'I', static_cast<char>('1' + i % 9), ')'};
    std::copy(format, format + 4, texts.begin() + static_cast<std::ptrdiff_t>(4 * i));
  }
  return texts;
}();
constexpr std::string_view ManyView(ManyTexts.data(), ManyTexts.size());

template <std::size_t... I>
consteval std::array<rio::Format, sizeof...(I)> fixedFormats(std::index_sequence<I...>) {
  return {rio::Format::fixed(ManyView.substr(4 * I, 4))...};
}
constexpr auto ManyFixed = fixedFormats(std::make_index_sequence<ManyFormats>());

// More formats than the slots by address hold, fixed and built at run time:
// the slots grow and are then taken over, every format writes by its own
// text, and none is parsed again once each was found by its content.
TEST(SteadyState, MoreFormatsThanSlotsAreNotParsedAgain) {
  std::vector<std::string> built;
  for (std::size_t i = 0; i < ManyFormats; ++i) built.emplace_back(ManyView.substr(4 * i, 4));
  std::string expected;
  for (std::size_t i = 0; i < ManyFormats; ++i) expected += std::string(i % 9, ' ') + "7\r\n";
  rio::testing::ConsoleCapture console;
  rio::Io& io = console.io();
  const auto round = [&] {
    for (const rio::Format format : ManyFixed) io.write(6, format, int32_t{7});
    for (const std::string& text : built) io.write(6, text, int32_t{7});
  };
  round();
  round();  // a fixed text that lost its slot is parsed once more, then found by its content
  const long before = allocations.load();
  for (int i = 0; i < 3; ++i) round();
  EXPECT_EQ(allocations.load() - before, 0);
  std::string all;
  for (int i = 0; i < 2 * 5; ++i) all += expected;
  EXPECT_EQ(console.shown(), all);
}

TEST(SteadyState, ReopeningAReportAllocatesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows open builds the wide-character name of the file anew";
#endif
  const std::string folder = torvela::testing::makeTemporaryFolder("torvela_alloc_").string();
  const std::string name = folder + "/A_REPORT_NAME_LONGER_THAN_A_SHORT_STRING.SAL";
  rio::testing::ConsoleCapture console;
  rio::Io& io = console.io();
  const auto cycle = [&] {
    io.open(2, name);
    io.write(2, "(' RESULTADOS DEL CALCULO')");
    io.close(2);
  };
  cycle();  // makes the slot of the unit and caches the format
  const long before = allocations.load();
  for (int i = 0; i < 50; ++i) cycle();
  EXPECT_EQ(allocations.load() - before, 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
