#pragma once

#include <array>

#include "recordio/fixed_text.h"

namespace torvela::report {

using RowFormat = rio::FixedText<50>;

// The run-time row formats of the n x n layouts and the sign state of the
// 3 x 3 complex layout. Each format keeps its text until it is rebuilt for
// another order; the sign state is shared by every sign pass of the run.
struct ReportState {
  // n x n complex layout ([Z]abcvw), built for complexOrder.
  RowFormat complexSeparator, complexRow, complexLabelledRow, complexLabelLine;
  int complexOrder = 0;
  // n x n real layout ([P]abcvw, [C]abcvw), built for realOrder and
  // capacitanceRowOrder (the labelled row of C).
  RowFormat realSeparator, realRow, realLabelledRowP, realLabelLineP, realLabelledRowC, realLabelLineC;
  int realOrder = 0;
  int capacitanceRowOrder = 0;
  // Sign texts of the last sign pass, by rows.
  std::array<rio::FixedText<2>, 9> signTexts{};
  // Sign of the last non-zero imaginary part met; +1 before any.
  float signState = 1.0f;
};

}  // namespace torvela::report
