#pragma once

// The matrix layouts of the report: n x n layouts whose row formats depend
// on the order n, and the fixed 3 x 3 layouts.

#include <string_view>

#include "linedata/matrices.h"
#include "recordio/io.h"
#include "report/report_state.h"

namespace torvela::report {

// The row formats of the n x n layouts: the frame of each row with its
// elements, and the frame with blanks in their place (a separator, or a
// label line with the label).
struct ComplexRowFormats {
  std::string_view separator, row, labelledRow, labelLine;
};
struct RealRowFormats {
  std::string_view separator, row, labelledRowP, labelLineP, labelledRowC, labelLineC;
};

// n x n complex layout of [Z]abcvw: separator, plain row, labelled row and
// label line of order n (1..8) from now on; any other n changes nothing.
void selectComplexRowFormats(ReportState& state, int n);
// n x n real layout: separator, plain row, labelled row and label line of P,
// and the label line of C.
void selectRealRowFormats(ReportState& state, int n);
// The labelled row of C, selected just before the capacitance matrix.
void selectCapacitanceLabelledRow(ReportState& state, int n);

// The formats the layouts use now. Their texts are fixed for each order and
// stay at the same place for the whole run; before any order was selected
// they are blank, which is no format at all.
ComplexRowFormats complexRowFormats(const ReportState& state);
RealRowFormats realRowFormats(const ReportState& state);

void printComplexMatrix(rio::Io& io, const ReportState& state, const ComplexMatrix8& matrix, int n);

enum class RealLabel { P, C };
void printRealMatrix(rio::Io& io, const ReportState& state, const RealMatrix8& matrix, int n, RealLabel label);

// 3 x 3 complex layout with sign texts.
enum class Complex3Kind { ZabcTotal, Z012, Z012PerUnit };
// The sign texts of the matrix, row by row, updating the shared sign state.
void signPass(ReportState& state, const ComplexMatrix3& matrix);
// Prints every element as its real part, the sign text of the last sign
// pass and the magnitude of its imaginary part, that magnitude taking the
// sign of `magnitudeSign` (the per-unit values are magnitudes divided by
// baseImpedance, negative for a negative base).
void printComplex3(rio::Io& io, const ReportState& state, Complex3Kind kind, const ComplexMatrix3& matrix,
                   float magnitudeSign = 1.0f);

// 3 x 3 real layouts.
// Cabc serves CabcTotal too, B012 serves B012PerUnit.
enum class Real3Kind { Cabc, C012, Babc, B012 };
void printReal3(rio::Io& io, const RealMatrix3& matrix, Real3Kind kind);
// The real parts of a complex matrix.
void printReal3(rio::Io& io, const ComplexMatrix3& matrix, Real3Kind kind);

}  // namespace torvela::report
