// Matrix layouts of the report. The n x n row formats are built at run time
// by internal writes of building formats whose Hollerith texts are copied as
// they stand; the 3 x 3 formats are fixed texts used as they are.

#include "report/matrix_printer.h"

#include <cmath>
#include <span>
#include <string_view>
#include <utility>

#include "recordio/unit_numbers.h"

namespace torvela::report {
namespace {

constexpr int MaxOrder = 8;

bool validOrder(int n) { return n >= 1 && n <= MaxOrder; }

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

struct Layout3 {
  std::string_view row;
  std::string_view labelledRow;
  std::string_view separator;
};

constexpr std::string_view ImpedanceRow3 = "(18X,'(',3(F7.3,A2,F7.3,' '),' )')";
constexpr std::string_view PerUnitImpedanceRow3 = "(18X,'(',3(F7.5,A2,F7.5,' '),' )')";
constexpr std::string_view ImpedanceSeparator3 = "(18X,'(',52X,')')";
constexpr std::string_view CapacitanceRow3 = "(18X,'(',3(F8.4,3X),' )')";
constexpr std::string_view CapacitanceSeparator3 = "(18X,'(',34X,')')";
constexpr std::string_view SusceptanceRow3 = "(18X,'(',3(F9.4,3X),' )')";
constexpr std::string_view SusceptanceSeparator3 = "(18X,'(',37X,')')";

constexpr Layout3 layoutOf(Complex3Kind kind) {
  switch (kind) {
    case Complex3Kind::ZabcTotal:
      return {ImpedanceRow3, "(9X,'[Z]abc = (',3(F7.3,A2,F7.3,' '),' )')", ImpedanceSeparator3};
    case Complex3Kind::Z012:
      return {ImpedanceRow3, "(9X,'[Z]012 = (',3(F7.3,A2,F7.3,' '),' )')", ImpedanceSeparator3};
    case Complex3Kind::Z012PerUnit:
      break;
  }
  return {PerUnitImpedanceRow3, "(9X,'[Z]012 = (',3(F7.5,A2,F7.5,' '),' )')", ImpedanceSeparator3};
}

constexpr Layout3 layoutOf(Real3Kind kind) {
  switch (kind) {
    case Real3Kind::Cabc:
      return {CapacitanceRow3, "(9X,'[C]abc = ( ',3(F8.4,3X),')')", CapacitanceSeparator3};
    case Real3Kind::C012:
      return {CapacitanceRow3, "(9X,'[C]012 = (',3(F8.4,3X),' )')", CapacitanceSeparator3};
    case Real3Kind::Babc:
      return {SusceptanceRow3, "(9X,'[B]abc = (',3(F9.4,3X),' )')", SusceptanceSeparator3};
    case Real3Kind::B012:
      break;
  }
  return {SusceptanceRow3, "(9X,'[B]012 = (',3(F9.4,3X),' )')", SusceptanceSeparator3};
}

// Row 1 plain, row 2 labelled, row 3 plain, parted by separators.
template <class WriteRow>
void print3(rio::Io& io, const Layout3& layout, WriteRow writeRow) {
  for (int i = 1; i <= 3; ++i) {
    writeRow(i == 2 ? layout.labelledRow : layout.row, i);
    if (i < 3) io.write(ReportUnit, layout.separator);
  }
}

}  // namespace

void buildComplexRowFormats(rio::Io& io, ReportState& state, int n) {
  if (!validOrder(n) || state.complexOrder == n) return;
  state.complexOrder = n;
  const int32_t order = n, width = 16 * n;
  io.writeInternal(state.complexSeparator, "(9H(11X,'(',I3,7HX,' )'))", width);
  io.writeInternal(state.complexRow, "(8H(11X'(',I1,22H(F7.4,'+j',F7.4),' )'))", order);
  io.writeInternal(state.complexLabelledRow, "(16H('[Z]abcvw = (',I1,22H(F7.4,'+j',F7.4),' )'))", order);
  io.writeInternal(state.complexLabelLine, "(16H('[Z]abcvw = (',I3,7HX,' )'))", width);
}

void buildRealRowFormats(rio::Io& io, ReportState& state, int n) {
  if (!validOrder(n) || state.realOrder == n) return;
  state.realOrder = n;
  const int32_t order = n, width = 11 * n;
  io.writeInternal(state.realSeparator, "(9H(11X,'( ',I3,6HX,')'))", width);
  io.writeInternal(state.realRow, "(9H(11X,'( ',I1,14H(F8.4,3X),')'))", order);
  io.writeInternal(state.realLabelledRowP, "(16H('[P]abcvw = ( ',I1,14H(F8.4,3X),')'))", order);
  io.writeInternal(state.realLabelLineP, "(16H('[P]abcvw = ( ',I3,6HX,')'))", width);
  io.writeInternal(state.realLabelLineC, "(16H('[C]abcvw = ( ',I3,6HX,')'))", width);
}

void buildCapacitanceLabelledRow(rio::Io& io, ReportState& state, int n) {
  if (!validOrder(n) || state.capacitanceRowOrder == n) return;
  state.capacitanceRowOrder = n;
  const int32_t order = n;
  io.writeInternal(state.realLabelledRowC, "(16H('[C]abcvw = ( ',I1,14H(F8.4,3X),')'))", order);
}

void printComplexMatrix(rio::Io& io, const ReportState& state, const ComplexMatrix8& matrix, int n) {
  printSquare(io, {state.complexSeparator, state.complexRow, state.complexLabelledRow, state.complexLabelLine}, matrix,
              n);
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
      const float x = matrix(i, j).im;
      const float magnitude = std::fabs(x);
      // x / |x| of an infinite part would be NaN and print "-j" for +inf too.
      if (magnitude != 0.0f && x != 0.0f) state.signState = std::isinf(x) ? std::copysign(1.0f, x) : x / magnitude;
      state.signTexts[3 * (i - 1) + (j - 1)] = rio::FixedText<2>(state.signState > 0.0f ? "+j" : "-j");
    }
  }
}

void printComplex3(rio::Io& io, const ReportState& state, Complex3Kind kind, const ComplexMatrix3& matrix,
                   float magnitudeSign) {
  print3(io, layoutOf(kind), [&](std::string_view format, int i) {
    const auto magnitude = [&](int j) { return std::copysign(std::fabs(matrix(i, j).im), magnitudeSign); };
    const auto& sign = state.signTexts;
    const int s = 3 * (i - 1);
    io.write(ReportUnit, format, matrix(i, 1).re, sign[s], magnitude(1), matrix(i, 2).re, sign[s + 1], magnitude(2),
             matrix(i, 3).re, sign[s + 2], magnitude(3));
  });
}

void printReal3(rio::Io& io, const RealMatrix3& matrix, Real3Kind kind) {
  print3(io, layoutOf(kind), [&](std::string_view format, int i) {
    io.write(ReportUnit, format, matrix(i, 1), matrix(i, 2), matrix(i, 3));
  });
}

void printReal3(rio::Io& io, const ComplexMatrix3& matrix, Real3Kind kind) {
  print3(io, layoutOf(kind), [&](std::string_view format, int i) {
    io.write(ReportUnit, format, matrix(i, 1).re, matrix(i, 2).re, matrix(i, 3).re);
  });
}

}  // namespace torvela::report
