#pragma once

#include <array>

#include "recordio/fixed_text.h"

namespace torvela::report {

using RowFormat = rio::FixedText<50>;

// The run-time row formats and the sign state of the 3x3 complex layout.
// Each format keeps its text until it is rebuilt; the sign state is shared
// by every sign pass of the run.
struct ReportState {
  // n x n complex layout ([Z]abcvw).
  RowFormat complexSeparator, complexRow, complexLabelledRow, complexLabelLine;
  // n x n real layout ([P]abcvw, [C]abcvw).
  RowFormat realSeparator, realRow, realLabelledRowP, realLabelLineP, realLabelledRowC, realLabelLineC;
  // 3 x 3 layouts.
  RowFormat row3, labelledRow3, separator3;
  // Print buffers of the 3x3 complex layout.
  std::array<float, 9> realParts{};
  std::array<float, 9> imaginaryMagnitudes{};
  std::array<rio::FixedText<2>, 9> signTexts{};
  // Sign of the last non-zero imaginary part met; +1 before any.
  float signState = 1.0f;
};

}  // namespace torvela::report
