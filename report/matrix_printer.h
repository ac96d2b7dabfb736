#pragma once

// The matrix layouts of the report: n x n layouts whose row formats are
// built at run time for the order n, and the fixed 3 x 3 layouts.

#include "linedata/matrices.h"
#include "recordio/io.h"
#include "report/report_state.h"

namespace torvela::report {

// n x n complex layout of [Z]abcvw: builds separator, plain row, labelled row
// and label line for order n (1..8).
void buildComplexRowFormats(rio::Io& io, ReportState& state, int n);
// n x n real layout: separator, plain row, labelled row and label line of P,
// and the label line of C.
void buildRealRowFormats(rio::Io& io, ReportState& state, int n);
// The labelled row of C, built just before the capacitance matrix.
void buildCapacitanceLabelledRow(rio::Io& io, ReportState& state, int n);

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
