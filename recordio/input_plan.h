#pragma once

// The data edits of an input format laid out once, so that a statement that
// reads within one record walks its fields without the format's control.

#include <cstdint>
#include <span>
#include <vector>

#include "recordio/format.h"

namespace rio {

// Step k holds the columns that the moves before data edit k pass over,
// then that edit, as far as the format reaches its edits with moves (nX)
// and "$" only. The plan ends where control does something else: a record
// end, a tab, a literal (which fails in input), the final parenthesis, or a
// run of control items that fails. A statement with no more items than the
// plan has steps reads by the plan; any other goes the general way, where
// the items behind the plan fail or not as they always do.
class InputPlan {
 public:
  struct Step {
    int64_t skip = 0;  // columns passed over before the edit
    Op op = Op::End;
    int32_t width = 0;
    int32_t decimals = 0;
  };

  explicit InputPlan(const FormatProgram& program);
  std::span<const Step> steps() const { return steps_; }
  // How many steps from the first are real edits.
  std::size_t realSteps() const { return realSteps_; }

 private:
  // Planned edits at most: a longer statement goes the general way.
  static constexpr std::size_t MostEdits = 64;

  std::vector<Step> steps_;
  std::size_t realSteps_ = 0;
};

}  // namespace rio
