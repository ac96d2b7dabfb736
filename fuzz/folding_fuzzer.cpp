// Fuzz target: a format as the parser folds it must make the records of the
// same format performed item by item, and fail where and how that fails.
// Input: a format text, NUL, then one byte: the number of data edits taken.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "recordio/format.h"

namespace {

// Records are followed as a unit builds them: a move is carried out (blanks
// over columns never written) only when something is written after it, and
// each data edit fills its field with '#'. A record that would grow past
// what any statement may write ends the run, alike for both programs.
class RecordModel final : public rio::ControlSink {
 public:
  void literal(std::string_view bytes) override { write(bytes); }
  void skip(int columns) override { column_ = std::min(column_ + static_cast<std::size_t>(columns), Beyond); }
  void tab(int column) override { column_ = static_cast<std::size_t>(column - 1); }
  void slash() override {
    text += record_;
    text += "\r\n";
    record_.clear();
    column_ = 0;
  }
  void dollar() override { text += '$'; }
  void edit(const rio::FormatItem& item) { write(std::string(static_cast<std::size_t>(std::max(item.width(), 1)), '#')); }
  bool overflowed() const { return overflowed_; }

  std::string text;

 private:
  static constexpr std::size_t Beyond = std::size_t{rio::MaxRecordLength} + 1;
  void write(std::string_view bytes) {
    if (overflowed_ || column_ + bytes.size() > Beyond) {
      overflowed_ = true;
      return;
    }
    if (record_.size() < column_) record_.resize(column_, ' ');
    record_.replace(column_, std::min(bytes.size(), record_.size() - column_), bytes);
    column_ += bytes.size();
  }
  std::string record_;
  std::size_t column_ = 0;
  bool overflowed_ = false;
};

// What a statement with `dataEdits` items does under the program: its
// records, then the error that stopped it, if any.
std::string perform(const rio::FormatProgram& program, int dataEdits) {
  rio::FormatCursor cursor(program);
  RecordModel sink;
  std::string outcome;
  try {
    for (int i = 0; i < dataEdits && !sink.overflowed(); ++i) sink.edit(cursor.nextData(sink));
    if (!sink.overflowed()) cursor.peekData(sink);
  } catch (const rio::FormatError& error) {
    outcome = error.what();
  }
  if (sink.overflowed()) return "<record too long>";
  return sink.text + "<" + outcome + ">";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::string_view format = input.part();
  const int dataEdits = input.byte() % 32;
  rio::FormatProgram itemByItem;
  try {
    itemByItem = rio::parseFormat(format, rio::Folding::Off);
  } catch (const rio::FormatError&) {
    return 0;  // a malformed format fails before any folding
  }
  const rio::FormatProgram folded = rio::parseFormat(format, rio::Folding::On);
  if (perform(folded, dataEdits) != perform(itemByItem, dataEdits)) __builtin_trap();
  return 0;
}
