// Matrix layouts of the report. The n x n row formats are built at run time
// by internal writes of building formats whose Hollerith texts are copied as
// they stand; the 3 x 3 formats are fixed texts stored the same way.

#include "report/matrix_printer.h"
#include "recordio/unit_numbers.h"

#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace torvela::report {
namespace {

constexpr int MaxOrder = 8;

bool validOrder(int n) { return n >= 1 && n <= MaxOrder; }

// Stores a fixed format text in its field by an internal write of the
// Hollerith-only format that holds it.
void storeFixedFormat(rio::Io& io, RowFormat& field, std::string_view text) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a chain of operator+.
  std::string building = "(";
  building += std::to_string(text.size());
  building += 'H';
  building += text;
  building += ')';
  io.writeInternal(field, building);
}

// Items M(i, 1) ... M(i, 8) of row i; a printed row takes the first n.
template <class Matrix, std::size_t... J>
std::array<rio::OutItem, sizeof...(J)> rowItems(const Matrix& matrix, int i, std::index_sequence<J...>) {
  return {rio::OutItem(matrix(i, static_cast<int>(J) + 1))...};
}

struct SquareLayout {
  const RowFormat& separator;
  const RowFormat& row;
  const RowFormat& labelledRow;
  const RowFormat& labelLine;
};

// n odd: the label stands on the middle row; n even: on a line of its own
// after row n/2. Rows are parted by separators.
template <class Matrix>
void printSquare(rio::Io& io, const SquareLayout& layout, const Matrix& matrix, int n) {
  if (!validOrder(n)) return;
  const bool odd = n % 2 == 1;
  for (int i = 1; i <= n; ++i) {
    const auto items = rowItems(matrix, i, std::make_index_sequence<MaxOrder>{});
    const RowFormat& format = (odd && i == n / 2 + 1) ? layout.labelledRow : layout.row;
    io.writeItems(ReportUnit, format.view(), std::span(items.data(), static_cast<std::size_t>(n)));
    if (i == n) break;
    io.write(ReportUnit, (!odd && i == n / 2) ? layout.labelLine.view() : layout.separator.view());
  }
}

struct Fixed3Formats {
  std::string_view row;
  std::string_view labelledRow;
  std::string_view separator;
};

constexpr std::string_view ComplexSeparator3 = "(18X,'(',52X,')')";

Fixed3Formats complex3Formats(Complex3Kind kind) {
  switch (kind) {
    case Complex3Kind::ZabcTotal:
      return {"(18X,'(',3(F7.3,A2,F7.3,' '),' )')", "(9X,'[Z]abc = (',3(F7.3,A2,F7.3,' '),' )')", ComplexSeparator3};
    case Complex3Kind::Z012:
      return {"(18X,'(',3(F7.3,A2,F7.3,' '),' )')", "(9X,'[Z]012 = (',3(F7.3,A2,F7.3,' '),' )')", ComplexSeparator3};
    case Complex3Kind::Z012PerUnit:
      break;
  }
  return {"(18X,'(',3(F7.5,A2,F7.5,' '),' )')", "(9X,'[Z]012 = (',3(F7.5,A2,F7.5,' '),' )')", ComplexSeparator3};
}

Fixed3Formats real3Formats(Real3Kind kind) {
  constexpr std::string_view capacitanceRow = "(18X,'(',3(F8.4,3X),' )')";
  constexpr std::string_view capacitanceSeparator = "(18X,'(',34X,')')";
  constexpr std::string_view susceptanceRow = "(18X,'(',3(F9.4,3X),' )')";
  constexpr std::string_view susceptanceSeparator = "(18X,'(',37X,')')";
  switch (kind) {
    case Real3Kind::Cabc:
      return {capacitanceRow, "(9X,'[C]abc = ( ',3(F8.4,3X),')')", capacitanceSeparator};
    case Real3Kind::C012:
      return {capacitanceRow, "(9X,'[C]012 = (',3(F8.4,3X),' )')", capacitanceSeparator};
    case Real3Kind::Babc:
      return {susceptanceRow, "(9X,'[B]abc = (',3(F9.4,3X),' )')", susceptanceSeparator};
    case Real3Kind::B012:
      break;
  }
  return {susceptanceRow, "(9X,'[B]012 = (',3(F9.4,3X),' )')", susceptanceSeparator};
}

void store3Formats(rio::Io& io, ReportState& state, const Fixed3Formats& formats) {
  storeFixedFormat(io, state.row3, formats.row);
  storeFixedFormat(io, state.labelledRow3, formats.labelledRow);
  storeFixedFormat(io, state.separator3, formats.separator);
}

// Row 1 plain, row 2 labelled, row 3 plain, parted by separators.
template <class WriteRow>
void print3(rio::Io& io, const ReportState& state, WriteRow writeRow) {
  for (int i = 1; i <= 3; ++i) {
    writeRow(i == 2 ? state.labelledRow3 : state.row3, i);
    if (i < 3) io.write(ReportUnit, state.separator3.view());
  }
}

float dividedBy(float value, float divisor) {
  return static_cast<float>(static_cast<long double>(value) / divisor);
}

}  // namespace

void buildComplexRowFormats(rio::Io& io, ReportState& state, int n) {
  if (!validOrder(n)) return;
  const int32_t order = n, width = 16 * n;
  io.writeInternal(state.complexSeparator, "(9H(11X,'(',I3,7HX,' )'))", width);
  io.writeInternal(state.complexRow, "(8H(11X'(',I1,22H(F7.4,'+j',F7.4),' )'))", order);
  io.writeInternal(state.complexLabelledRow, "(16H('[Z]abcvw = (',I1,22H(F7.4,'+j',F7.4),' )'))", order);
  io.writeInternal(state.complexLabelLine, "(16H('[Z]abcvw = (',I3,7HX,' )'))", width);
}

void buildRealRowFormats(rio::Io& io, ReportState& state, int n) {
  if (!validOrder(n)) return;
  const int32_t order = n, width = 11 * n;
  io.writeInternal(state.realSeparator, "(9H(11X,'( ',I3,6HX,')'))", width);
  io.writeInternal(state.realRow, "(9H(11X,'( ',I1,14H(F8.4,3X),')'))", order);
  io.writeInternal(state.realLabelledRowP, "(16H('[P]abcvw = ( ',I1,14H(F8.4,3X),')'))", order);
  io.writeInternal(state.realLabelLineP, "(16H('[P]abcvw = ( ',I3,6HX,')'))", width);
  io.writeInternal(state.realLabelLineC, "(16H('[C]abcvw = ( ',I3,6HX,')'))", width);
}

void buildCapacitanceLabelledRow(rio::Io& io, ReportState& state, int n) {
  if (!validOrder(n)) return;
  const int32_t order = n;
  io.writeInternal(state.realLabelledRowC, "(16H('[C]abcvw = ( ',I1,14H(F8.4,3X),')'))", order);
}

void printComplexMatrix(rio::Io& io, const ReportState& state, const ComplexMatrix8& matrix, int n) {
  printSquare(io, {state.complexSeparator, state.complexRow, state.complexLabelledRow, state.complexLabelLine},
              matrix, n);
}

void printRealMatrix(rio::Io& io, const ReportState& state, const RealMatrix8& matrix, int n, RealLabel label) {
  const bool p = label == RealLabel::P;
  printSquare(io,
              {state.realSeparator, state.realRow, p ? state.realLabelledRowP : state.realLabelledRowC,
               p ? state.realLabelLineP : state.realLabelLineC},
              matrix, n);
}

void signPass(ReportState& state, const ComplexMatrix3& matrix) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      const int slot = 3 * (i - 1) + (j - 1);
      const float x = matrix(i, j).im;
      const float magnitude = std::fabs(x);
      state.realParts[slot] = matrix(i, j).re;
      state.imaginaryMagnitudes[slot] = magnitude;
      // x / |x| of an infinite part would be NaN and print "-j" for +inf too.
      if (magnitude != 0.0f && x != 0.0f) state.signState = std::isinf(x) ? std::copysign(1.0f, x) : x / magnitude;
      state.signTexts[slot] = rio::FixedText<2>(state.signState > 0.0f ? "+j" : "-j");
    }
  }
}

void buildComplex3Formats(rio::Io& io, ReportState& state, Complex3Kind kind) {
  store3Formats(io, state, complex3Formats(kind));
}

void printComplex3(rio::Io& io, ReportState& state, Complex3Kind kind, float divisor) {
  buildComplex3Formats(io, state, kind);
  print3(io, state, [&](const RowFormat& format, int i) {
    const int s = 3 * (i - 1);
    const auto& re = state.realParts;
    const auto& mag = state.imaginaryMagnitudes;
    const auto& sign = state.signTexts;
    io.write(ReportUnit, format.view(), dividedBy(re[s], divisor), sign[s], dividedBy(mag[s], divisor),
             dividedBy(re[s + 1], divisor), sign[s + 1], dividedBy(mag[s + 1], divisor),
             dividedBy(re[s + 2], divisor), sign[s + 2], dividedBy(mag[s + 2], divisor));
  });
}

void buildReal3Formats(rio::Io& io, ReportState& state, Real3Kind kind) {
  store3Formats(io, state, real3Formats(kind));
}

void printReal3(rio::Io& io, ReportState& state, const RealMatrix3& matrix, Real3Kind kind) {
  buildReal3Formats(io, state, kind);
  print3(io, state, [&](const RowFormat& format, int i) {
    io.write(ReportUnit, format.view(), matrix(i, 1), matrix(i, 2), matrix(i, 3));
  });
}

}  // namespace torvela::report
