#include "recordio/input_plan.h"

#include <algorithm>

namespace rio {

namespace {

// Follows the control items before a data edit as a read statement performs
// them, counting the columns of the moves; `covered` turns false at any
// other item.
class MoveCounter final : public ControlSink {
 public:
  void literal(std::string_view) override { covered = false; }
  void skip(int columns) override {
    if (columns < 0) covered = false;
    // Any position past the record's end reads the same: an empty field.
    columns_ = std::min(columns_ + columns, MostColumns);
  }
  void tab(int) override { covered = false; }
  void slash() override { covered = false; }
  void dollar() override {}

  int64_t columns() const { return columns_; }
  bool covered = true;

 private:
  static constexpr int64_t MostColumns = int64_t{1} << 40;
  int64_t columns_ = 0;
};

}  // namespace

InputPlan::InputPlan(const FormatProgram& program) {
  FormatCursor cursor(program);
  try {
    while (steps_.size() < MostEdits) {
      MoveCounter moves;
      const FormatItem* const edit = cursor.peekData(moves);
      if (edit == nullptr || !moves.covered) break;
      steps_.push_back({moves.columns(), edit->op, edit->width(), edit->decimals()});
      cursor.consumeData();
    }
  } catch (const FormatError&) {
    // Too many control items: the general way reports it when it gets there.
  }
  while (realSteps_ < steps_.size() && steps_[realSteps_].op == Op::Real) ++realSteps_;
}

}  // namespace rio
