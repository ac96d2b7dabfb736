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
// Fills the print buffers and sign texts from the matrix, row by row,
// updating the shared sign state.
void signPass(ReportState& state, const ComplexMatrix3& matrix);
// Stores the plain row, labelled row and separator of the kind in their fields.
void buildComplex3Formats(rio::Io& io, ReportState& state, Complex3Kind kind);
// Builds the formats of the kind, then prints the buffers of the last sign
// pass; every real part and magnitude is divided by `divisor` when it is
// written (baseImpedance for per-unit values).
void printComplex3(rio::Io& io, ReportState& state, Complex3Kind kind, float divisor = 1.0f);

// 3 x 3 real layouts.
// Cabc serves CabcTotal too, B012 serves B012PerUnit.
enum class Real3Kind { Cabc, C012, Babc, B012 };
void buildReal3Formats(rio::Io& io, ReportState& state, Real3Kind kind);
// Builds the formats of the kind, then prints the matrix.
void printReal3(rio::Io& io, ReportState& state, const RealMatrix3& matrix, Real3Kind kind);

}  // namespace torvela::report
