// Matrix layouts of the report. The n x n row formats are the texts that
// writing n (I1) or the field width w (I3) into the frame texts gives, made
// once for every order when the program is compiled; the 3 x 3 formats are
// fixed texts used as they are.

#include "report/matrix_printer.h"

#include <array>
#include <cmath>
#include <initializer_list>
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

// A piece of a row format: a fixed text, or a positive value right-justified
// in `width` columns as Iw writes it.
struct Piece {
  constexpr Piece(const char* fixed) : text(fixed) {}  // NOLINT: implicit on purpose
  constexpr Piece(int number, int columns) : value(number), width(columns) {}
  std::string_view text;
  int value = 0;
  int width = 0;
};

constexpr Piece i1(int n) { return {n, 1}; }
constexpr Piece i3(int w) { return {w, 3}; }

// A row format text made at compile time; no format reaches 50 characters.
class RowText {
 public:
  constexpr RowText() = default;
  constexpr RowText(std::initializer_list<Piece> pieces) {
    for (const Piece& piece : pieces) append(piece);
  }
  constexpr std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  constexpr void append(const Piece& piece) {
    for (const char c : piece.text) bytes_[size_++] = c;
    int rest = piece.value;
    for (int column = piece.width - 1; column >= 0; --column, rest /= 10) {
      const bool digit = rest > 0 || column == piece.width - 1;
      bytes_[size_ + static_cast<std::size_t>(column)] = digit ? static_cast<char>('0' + rest % 10) : ' ';
    }
    size_ += static_cast<std::size_t>(piece.width);
  }
  std::array<char, 50> bytes_{};
  std::size_t size_ = 0;
};

struct ComplexTexts {
  RowText separator, row, labelledRow, labelLine;
};
struct RealTexts {
  RowText separator, row, labelledRowP, labelLineP, labelledRowC, labelLineC;
};

// Each complex element takes 16 columns (F7.4, "+j", F7.4), each real one 11.
constexpr ComplexTexts complexTextsOf(int n) {
  return {{"(11X,'(',", i3(16 * n), "X,' )')"},
          {"(11X'(',", i1(n), "(F7.4,'+j',F7.4),' )')"},
          {"('[Z]abcvw = (',", i1(n), "(F7.4,'+j',F7.4),' )')"},
          {"('[Z]abcvw = (',", i3(16 * n), "X,' )')"}};
}

constexpr RealTexts realTextsOf(int n) {
  return {
      {"(11X,'( '", i3(11 * n), "X,')')"},           {"(11X,'( '", i1(n), "(F8.4,3X),')')"},
      {"('[P]abcvw = ( '", i1(n), "(F8.4,3X),')')"}, {"('[P]abcvw = ( '", i3(11 * n), "X,')')"},
      {"('[C]abcvw = ( '", i1(n), "(F8.4,3X),')')"}, {"('[C]abcvw = ( '", i3(11 * n), "X,')')"},
  };
}

// Index 0 holds the blank formats of a layout never selected.
template <class Texts, Texts (*textsOf)(int)>
constexpr std::array<Texts, MaxOrder + 1> byOrder() {
  std::array<Texts, MaxOrder + 1> texts{};
  for (int n = 1; n <= MaxOrder; ++n) texts[static_cast<std::size_t>(n)] = textsOf(n);
  return texts;
}

constexpr auto ComplexTextsByOrder = byOrder<ComplexTexts, complexTextsOf>();
constexpr auto RealTextsByOrder = byOrder<RealTexts, realTextsOf>();

constexpr std::string_view BlankFormat = "                                                  ";

constexpr std::string_view formatOrBlank(const RowText& text) {
  return text.view().empty() ? BlankFormat : text.view();
}

// The texts as formats fixed for the run: a statement finds them by their address.
consteval rio::Format fixedFormat(const RowText& text) { return rio::Format::fixed(formatOrBlank(text)); }

// A row format and the record after it (a separator or a label line) as
// one format: the row's text up to its closing parenthesis, a slash, the
// other's items. One statement of it writes the same two records as the
// two statements do, for the cost of one, where the row has as many items
// as its format has edits. No text where either has none.
class RowThenSeparator {
 public:
  constexpr RowThenSeparator() = default;
  constexpr RowThenSeparator(std::string_view row, std::string_view separator) {
    if (row.empty() || separator.empty()) return;
    append(row.substr(0, row.size() - 1));
    append("/");
    append(separator.substr(1));
  }
  constexpr RowThenSeparator(rio::Format row, rio::Format separator) : RowThenSeparator(row.text(), separator.text()) {}
  constexpr std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  constexpr void append(std::string_view text) {
    for (const char c : text) bytes_[size_++] = c;
  }
  std::array<char, 100> bytes_{};
  std::size_t size_ = 0;
};

consteval rio::Format fixedFormat(const RowThenSeparator& text) { return rio::Format::fixed(text.view()); }

// The formats of an n x n matrix; where all of them are those of order n,
// each row but the last is written with the record after it.
struct SquareLayout {
  rio::Format separator;
  rio::Format row;
  rio::Format labelledRow;
  rio::Format labelLine;
  bool joined;
  rio::Format rowThenSeparator;
  rio::Format rowThenLabelLine;
  rio::Format labelledRowThenSeparator;
};

struct ComplexFormats {
  rio::Format separator, row, labelledRow, labelLine;
};
struct RealFormats {
  rio::Format separator, row, labelledRowP, labelLineP, labelledRowC, labelLineC;
};

template <std::size_t... N>
consteval std::array<ComplexFormats, MaxOrder + 1> complexFormatsByOrder(std::index_sequence<N...>) {
  return {ComplexFormats{fixedFormat(ComplexTextsByOrder[N].separator), fixedFormat(ComplexTextsByOrder[N].row),
                         fixedFormat(ComplexTextsByOrder[N].labelledRow),
                         fixedFormat(ComplexTextsByOrder[N].labelLine)}...};
}
template <std::size_t... N>
consteval std::array<RealFormats, MaxOrder + 1> realFormatsByOrder(std::index_sequence<N...>) {
  return {RealFormats{fixedFormat(RealTextsByOrder[N].separator), fixedFormat(RealTextsByOrder[N].row),
                      fixedFormat(RealTextsByOrder[N].labelledRowP), fixedFormat(RealTextsByOrder[N].labelLineP),
                      fixedFormat(RealTextsByOrder[N].labelledRowC), fixedFormat(RealTextsByOrder[N].labelLineC)}...};
}

constexpr auto ComplexFormatsByOrder = complexFormatsByOrder(std::make_index_sequence<MaxOrder + 1>{});
constexpr auto RealFormatsByOrder = realFormatsByOrder(std::make_index_sequence<MaxOrder + 1>{});

// The rows of each order joined with the records that may follow them.
struct ComplexJoinedTexts {
  RowThenSeparator rowThenSeparator, rowThenLabelLine, labelledRowThenSeparator;
};
struct RealJoinedTexts {
  RowThenSeparator rowThenSeparator, rowThenLabelLineP, rowThenLabelLineC, labelledRowPThenSeparator,
      labelledRowCThenSeparator;
};
constexpr ComplexJoinedTexts complexJoinedOf(const ComplexTexts& t) {
  return {{t.row.view(), t.separator.view()},
          {t.row.view(), t.labelLine.view()},
          {t.labelledRow.view(), t.separator.view()}};
}
constexpr RealJoinedTexts realJoinedOf(const RealTexts& t) {
  return {{t.row.view(), t.separator.view()},
          {t.row.view(), t.labelLineP.view()},
          {t.row.view(), t.labelLineC.view()},
          {t.labelledRowP.view(), t.separator.view()},
          {t.labelledRowC.view(), t.separator.view()}};
}
template <class Joined, class Texts, std::size_t Orders>
constexpr std::array<Joined, Orders> joinedByOrder(const std::array<Texts, Orders>& texts,
                                                   Joined (*joinedOf)(const Texts&)) {
  std::array<Joined, Orders> joined{};
  for (std::size_t n = 0; n < Orders; ++n) joined[n] = joinedOf(texts[n]);
  return joined;
}
constexpr auto ComplexJoinedTextsByOrder = joinedByOrder(ComplexTextsByOrder, complexJoinedOf);
constexpr auto RealJoinedTextsByOrder = joinedByOrder(RealTextsByOrder, realJoinedOf);

struct ComplexJoinedFormats {
  rio::Format rowThenSeparator, rowThenLabelLine, labelledRowThenSeparator;
};
struct RealJoinedFormats {
  rio::Format rowThenSeparator, rowThenLabelLineP, rowThenLabelLineC, labelledRowPThenSeparator,
      labelledRowCThenSeparator;
};
template <std::size_t... N>
consteval std::array<ComplexJoinedFormats, MaxOrder + 1> complexJoinedFormatsByOrder(std::index_sequence<N...>) {
  constexpr auto& t = ComplexJoinedTextsByOrder;
  return {ComplexJoinedFormats{fixedFormat(t[N].rowThenSeparator), fixedFormat(t[N].rowThenLabelLine),
                               fixedFormat(t[N].labelledRowThenSeparator)}...};
}
template <std::size_t... N>
consteval std::array<RealJoinedFormats, MaxOrder + 1> realJoinedFormatsByOrder(std::index_sequence<N...>) {
  constexpr auto& t = RealJoinedTextsByOrder;
  return {RealJoinedFormats{fixedFormat(t[N].rowThenSeparator), fixedFormat(t[N].rowThenLabelLineP),
                            fixedFormat(t[N].rowThenLabelLineC), fixedFormat(t[N].labelledRowPThenSeparator),
                            fixedFormat(t[N].labelledRowCThenSeparator)}...};
}
constexpr auto ComplexJoinedFormatsByOrder = complexJoinedFormatsByOrder(std::make_index_sequence<MaxOrder + 1>{});
constexpr auto RealJoinedFormatsByOrder = realJoinedFormatsByOrder(std::make_index_sequence<MaxOrder + 1>{});

// n odd: the label stands on the middle row; n even: on a line of its own
// after row n/2. Rows are parted by separators.
template <class Matrix>
void printSquare(rio::Io& io, const SquareLayout& layout, const Matrix& matrix, int n) {
  if (!validOrder(n)) return;
  const bool odd = n % 2 == 1;
  for (int i = 1; i <= n; ++i) {
    const auto items = rowItems(matrix, i, std::make_index_sequence<MaxOrder>{});
    const std::span row(items.data(), static_cast<std::size_t>(n));
    const bool labelled = odd && i == n / 2 + 1;
    const bool labelLineAfter = !odd && i == n / 2;
    if (i < n && layout.joined) {
      const rio::Format& joined = labelled         ? layout.labelledRowThenSeparator
                                  : labelLineAfter ? layout.rowThenLabelLine
                                                   : layout.rowThenSeparator;
      io.writeItems(ReportUnit, joined, row);
      continue;
    }
    io.writeItems(ReportUnit, labelled ? layout.labelledRow : layout.row, row);
    if (i == n) break;
    io.write(ReportUnit, labelLineAfter ? layout.labelLine : layout.separator);
  }
}

// The rows of a 3 x 3 matrix: plain, labelled, plain, parted by separators.
struct Rows3 {
  RowThenSeparator first;
  RowThenSeparator labelled;
  rio::Format last;
  constexpr Rows3(rio::Format row, rio::Format labelledRow, rio::Format separator)
      : first(row, separator), labelled(labelledRow, separator), last(row) {}
};

constexpr rio::Format ImpedanceRow3 = "(18X,'(',3(F7.3,A2,F7.3,' '),' )')";
constexpr rio::Format PerUnitImpedanceRow3 = "(18X,'(',3(F7.5,A2,F7.5,' '),' )')";
constexpr rio::Format ImpedanceSeparator3 = "(18X,'(',52X,')')";
constexpr rio::Format CapacitanceRow3 = "(18X,'(',3(F8.4,3X),' )')";
constexpr rio::Format CapacitanceSeparator3 = "(18X,'(',34X,')')";
constexpr rio::Format SusceptanceRow3 = "(18X,'(',3(F9.4,3X),' )')";
constexpr rio::Format SusceptanceSeparator3 = "(18X,'(',37X,')')";

constexpr Rows3 ZabcTotalRows{ImpedanceRow3, "(9X,'[Z]abc = (',3(F7.3,A2,F7.3,' '),' )')", ImpedanceSeparator3};
constexpr Rows3 Z012Rows{ImpedanceRow3, "(9X,'[Z]012 = (',3(F7.3,A2,F7.3,' '),' )')", ImpedanceSeparator3};
constexpr Rows3 Z012PerUnitRows{PerUnitImpedanceRow3, "(9X,'[Z]012 = (',3(F7.5,A2,F7.5,' '),' )')",
                                ImpedanceSeparator3};
constexpr Rows3 CabcRows{CapacitanceRow3, "(9X,'[C]abc = ( ',3(F8.4,3X),')')", CapacitanceSeparator3};
constexpr Rows3 C012Rows{CapacitanceRow3, "(9X,'[C]012 = (',3(F8.4,3X),' )')", CapacitanceSeparator3};
constexpr Rows3 BabcRows{SusceptanceRow3, "(9X,'[B]abc = (',3(F9.4,3X),' )')", SusceptanceSeparator3};
constexpr Rows3 B012Rows{SusceptanceRow3, "(9X,'[B]012 = (',3(F9.4,3X),' )')", SusceptanceSeparator3};

// The three row formats of a layout, fixed for the run: a statement finds
// them by their address.
struct Layout3 {
  rio::Format first;
  rio::Format labelled;
  rio::Format last;
};
consteval Layout3 layoutOf(const Rows3& rows) {
  return {rio::Format::fixed(rows.first.view()), rio::Format::fixed(rows.labelled.view()), rows.last};
}

constexpr Layout3 layoutOf(Complex3Kind kind) {
  constexpr Layout3 ZabcTotal = layoutOf(ZabcTotalRows);
  constexpr Layout3 Z012 = layoutOf(Z012Rows);
  constexpr Layout3 Z012PerUnit = layoutOf(Z012PerUnitRows);
  switch (kind) {
    case Complex3Kind::ZabcTotal:
      return ZabcTotal;
    case Complex3Kind::Z012:
      return Z012;
    case Complex3Kind::Z012PerUnit:
      break;
  }
  return Z012PerUnit;
}

constexpr Layout3 layoutOf(Real3Kind kind) {
  constexpr Layout3 Cabc = layoutOf(CabcRows);
  constexpr Layout3 C012 = layoutOf(C012Rows);
  constexpr Layout3 Babc = layoutOf(BabcRows);
  constexpr Layout3 B012 = layoutOf(B012Rows);
  switch (kind) {
    case Real3Kind::Cabc:
      return Cabc;
    case Real3Kind::C012:
      return C012;
    case Real3Kind::Babc:
      return Babc;
    case Real3Kind::B012:
      break;
  }
  return B012;
}

// Row 1 plain, row 2 labelled, row 3 plain; the first two with the
// separator that follows them.
template <class WriteRow>
void print3(const Layout3& layout, WriteRow writeRow) {
  writeRow(layout.first, 1);
  writeRow(layout.labelled, 2);
  writeRow(layout.last, 3);
}

}  // namespace

void selectComplexRowFormats(ReportState& state, int n) {
  if (validOrder(n)) state.complexOrder = n;
}

void selectRealRowFormats(ReportState& state, int n) {
  if (validOrder(n)) state.realOrder = n;
}

void selectCapacitanceLabelledRow(ReportState& state, int n) {
  if (validOrder(n)) state.capacitanceRowOrder = n;
}

ComplexRowFormats complexRowFormats(const ReportState& state) {
  const ComplexFormats& formats = ComplexFormatsByOrder[static_cast<std::size_t>(state.complexOrder)];
  return {formats.separator.text(), formats.row.text(), formats.labelledRow.text(), formats.labelLine.text()};
}

RealRowFormats realRowFormats(const ReportState& state) {
  const RealFormats& formats = RealFormatsByOrder[static_cast<std::size_t>(state.realOrder)];
  const RealFormats& capacitance = RealFormatsByOrder[static_cast<std::size_t>(state.capacitanceRowOrder)];
  return {formats.separator.text(),        formats.row.text(),
          formats.labelledRowP.text(),     formats.labelLineP.text(),
          capacitance.labelledRowC.text(), formats.labelLineC.text()};
}

void printComplexMatrix(rio::Io& io, const ReportState& state, const ComplexMatrix8& matrix, int n) {
  const auto order = static_cast<std::size_t>(state.complexOrder);
  const ComplexFormats& formats = ComplexFormatsByOrder[order];
  const ComplexJoinedFormats& joined = ComplexJoinedFormatsByOrder[order];
  printSquare(io,
              {formats.separator, formats.row, formats.labelledRow, formats.labelLine, state.complexOrder == n,
               joined.rowThenSeparator, joined.rowThenLabelLine, joined.labelledRowThenSeparator},
              matrix, n);
}

void printRealMatrix(rio::Io& io, const ReportState& state, const RealMatrix8& matrix, int n, RealLabel label) {
  const RealFormats& formats = RealFormatsByOrder[static_cast<std::size_t>(state.realOrder)];
  const RealFormats& capacitance = RealFormatsByOrder[static_cast<std::size_t>(state.capacitanceRowOrder)];
  const RealJoinedFormats& joined = RealJoinedFormatsByOrder[static_cast<std::size_t>(state.realOrder)];
  const bool p = label == RealLabel::P;
  // The labelled row of C is of its own order.
  const bool sameOrders = state.realOrder == n && (p || state.capacitanceRowOrder == n);
  printSquare(io,
              {formats.separator, formats.row, p ? formats.labelledRowP : capacitance.labelledRowC,
               p ? formats.labelLineP : formats.labelLineC, sameOrders, joined.rowThenSeparator,
               p ? joined.rowThenLabelLineP : joined.rowThenLabelLineC,
               p ? joined.labelledRowPThenSeparator : joined.labelledRowCThenSeparator},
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
  print3(layoutOf(kind), [&](rio::Format format, int i) {
    const auto magnitude = [&](int j) { return std::copysign(std::fabs(matrix(i, j).im), magnitudeSign); };
    const auto& sign = state.signTexts;
    const int s = 3 * (i - 1);
    io.write(ReportUnit, format, matrix(i, 1).re, sign[s], magnitude(1), matrix(i, 2).re, sign[s + 1], magnitude(2),
             matrix(i, 3).re, sign[s + 2], magnitude(3));
  });
}

void printReal3(rio::Io& io, const RealMatrix3& matrix, Real3Kind kind) {
  print3(layoutOf(kind),
         [&](rio::Format format, int i) { io.write(ReportUnit, format, matrix(i, 1), matrix(i, 2), matrix(i, 3)); });
}

void printReal3(rio::Io& io, const ComplexMatrix3& matrix, Real3Kind kind) {
  print3(layoutOf(kind), [&](rio::Format format, int i) {
    io.write(ReportUnit, format, matrix(i, 1).re, matrix(i, 2).re, matrix(i, 3).re);
  });
}

}  // namespace torvela::report
