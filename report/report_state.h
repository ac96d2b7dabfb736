#pragma once

#include <array>

#include "recordio/fixed_text.h"

namespace torvela::report {

// Which row formats the n x n layouts use and the sign state of the 3 x 3
// complex layout. A layout keeps the formats of the order it was last
// selected for (0: never); the sign state is shared by every sign pass of the run.
struct ReportState {
  // n x n complex layout ([Z]abcvw).
  int complexOrder = 0;
  // n x n real layout ([P]abcvw, [C]abcvw); the labelled row of C is
  // selected on its own, just before the capacitance matrix.
  int realOrder = 0;
  int capacitanceRowOrder = 0;
  // Sign texts of the last sign pass, by rows.
  std::array<rio::FixedText<2>, 9> signTexts{};
  // Sign of the last non-zero imaginary part met; +1 before any.
  float signState = 1.0f;
};

}  // namespace torvela::report
