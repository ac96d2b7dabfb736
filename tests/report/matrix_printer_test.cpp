#include "report/matrix_printer.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "report/report_capture.h"

namespace torvela::report {
namespace {

using torvela::testing::captureRecords;

// What the internal write of a building format stores: the frame texts of
// the format as Hollerith constants, with n (I1) or a width (I3) between.
std::string built(rio::Io& io, const char* buildingFormat, int32_t value) {
  rio::FixedText<50> field;
  io.writeInternal(field, buildingFormat, value);
  return std::string(field.trimmed());
}

TEST(RowFormats, TextsOfEveryOrderAreWhatTheBuildingFormatsWrite) {
  rio::Io io;
  for (int32_t n = 1; n <= 8; ++n) {
    ReportState state;
    selectComplexRowFormats(state, n);
    selectRealRowFormats(state, n);
    selectCapacitanceLabelledRow(state, n);
    const ComplexRowFormats complex = complexRowFormats(state);
    const RealRowFormats real = realRowFormats(state);
    const int32_t complexWidth = 16 * n, realWidth = 11 * n;
    EXPECT_EQ(complex.separator, built(io, "(9H(11X,'(',I3,7HX,' )'))", complexWidth));
    EXPECT_EQ(complex.row, built(io, "(8H(11X'(',I1,22H(F7.4,'+j',F7.4),' )'))", n));
    EXPECT_EQ(complex.labelledRow, built(io, "(16H('[Z]abcvw = (',I1,22H(F7.4,'+j',F7.4),' )'))", n));
    EXPECT_EQ(complex.labelLine, built(io, "(16H('[Z]abcvw = (',I3,7HX,' )'))", complexWidth));
    EXPECT_EQ(real.separator, built(io, "(9H(11X,'( ',I3,6HX,')'))", realWidth));
    EXPECT_EQ(real.row, built(io, "(9H(11X,'( ',I1,14H(F8.4,3X),')'))", n));
    EXPECT_EQ(real.labelledRowP, built(io, "(16H('[P]abcvw = ( ',I1,14H(F8.4,3X),')'))", n));
    EXPECT_EQ(real.labelLineP, built(io, "(16H('[P]abcvw = ( ',I3,6HX,')'))", realWidth));
    EXPECT_EQ(real.labelLineC, built(io, "(16H('[C]abcvw = ( ',I3,6HX,')'))", realWidth));
    EXPECT_EQ(real.labelledRowC, built(io, "(16H('[C]abcvw = ( ',I1,14H(F8.4,3X),')'))", n));
  }
}

// Each layout keeps the order last selected for it; an order outside 1..8
// changes nothing.
TEST(RowFormats, FollowTheLastOrderSelected) {
  ReportState state;
  for (const int n : {3, 5, 9, 0}) {
    selectComplexRowFormats(state, n);
    selectRealRowFormats(state, n);
  }
  selectCapacitanceLabelledRow(state, 2);
  EXPECT_EQ(complexRowFormats(state).separator, "(11X,'(', 80X,' )')");
  EXPECT_EQ(realRowFormats(state).row, "(11X,'( '5(F8.4,3X),')')");
  EXPECT_EQ(realRowFormats(state).labelledRowC, "('[C]abcvw = ( '2(F8.4,3X),')')");
}

// Expected records of an n x n layout, from a pattern of record kinds:
// R plain row, L labelled row, l label line, s separator.
struct SquareFrame {
  std::string left, labelLeft, right, element;
  int width;
};

std::vector<std::string> expectedSquare(const std::string& pattern, int n, const SquareFrame& frame) {
  std::string elements, blanks(static_cast<std::size_t>(frame.width * n), ' ');
  for (int j = 0; j < n; ++j) elements += frame.element;
  std::vector<std::string> records;
  for (const char kind : pattern) {
    switch (kind) {
      case 'R':
        records.push_back(frame.left + elements + frame.right);
        break;
      case 'L':
        records.push_back(frame.labelLeft + elements + frame.right);
        break;
      case 'l':
        records.push_back(frame.labelLeft + blanks + frame.right);
        break;
      case 's':
        records.push_back(frame.left + blanks + frame.right);
        break;
      default:
        break;
    }
  }
  return records;
}

// The records of a heading: `blanks` empty ones, the heading's lines, then
// the empty one before the matrix.
std::vector<std::string> heading(int blanks, std::initializer_list<std::string> lines) {
  std::vector<std::string> records(static_cast<std::size_t>(blanks));
  records.insert(records.end(), lines);
  records.emplace_back();
  return records;
}

std::vector<std::string> concatenated(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> records;
  for (const auto& part : parts) records.insert(records.end(), part.begin(), part.end());
  return records;
}

const std::vector<std::string> seriesHeading =
    heading(3, {std::string(28, ' ') + "RESULTADOS DEL CALCULO", "",
                " MATRIZ DE IMPEDANCIA DE LOS CONDUCTORES REALES, PARA EL TRAMO 1, EN ( Ohm/km ):"});

struct LayoutCase {
  int n;
  std::string pattern;
};

const std::vector<LayoutCase> layoutCases = {
    {1, "L"}, {2, "RlR"}, {3, "RsLsR"}, {4, "RsRlRsR"}, {8, "RsRsRsRlRsRsRsR"}};

TEST(ComplexSquareLayout, LabelOnTheMiddleRowOrOnItsOwnLine) {
  const SquareFrame frame{"           (", "[Z]abcvw = (", " )", " 0.0968+j 0.6321", 16};
  for (const LayoutCase& c : layoutCases) {
    ComplexMatrix8 m;
    m.v.fill({0.0968f, 0.6321f});
    const auto records = captureRecords([&](rio::Io& io) {
      ReportState state;
      selectComplexRowFormats(state, c.n);
      printComplexMatrix(io, state, m, c.n, "Ohm/km ");
    });
    const std::vector<std::string> square = expectedSquare(c.pattern, c.n, frame);
    EXPECT_EQ(records, concatenated({seriesHeading, square})) << "n = " << c.n;
    // 11 + 1 + 16 n + 2 columns: 142 for n = 8.
    for (const std::string& record : square) EXPECT_EQ(record.size(), 14u + 16u * c.n) << "n = " << c.n;
  }
}

TEST(ComplexSquareLayout, NegativeImaginaryPartFollowsTheFixedPlusJ) {
  ComplexMatrix8 m;
  m(1, 1) = {0.0968f, 0.6321f};
  m(1, 2) = {0.0493f, -0.2925f};
  m(2, 1) = {-0.0493f, -12.5f};
  m(2, 2) = {1234.5f, 0.0f};
  const auto records = captureRecords([&](rio::Io& io) {
    ReportState state;
    selectComplexRowFormats(state, 2);
    printComplexMatrix(io, state, m, 2, "Ohm/km ");
  });
  const std::size_t first = seriesHeading.size();
  ASSERT_EQ(records.size(), first + 3u);
  EXPECT_EQ(records[first], "           ( 0.0968+j 0.6321 0.0493+j-0.2925 )");
  EXPECT_EQ(records[first + 2], "           (-0.0493+j" + std::string(14, '*') + "+j 0.0000 )");
}

TEST(RealSquareLayout, LabelsOfThePotentialAndCapacitanceMatrices) {
  const SquareFrame p{"           ( ", "[P]abcvw = ( ", ")", "115.8210   ", 11};
  SquareFrame c = p;
  c.labelLeft = "[C]abcvw = ( ";
  for (const LayoutCase& layout : layoutCases) {
    RealMatrix8 m;
    m.v.fill(115.821f);
    const auto records = captureRecords([&](rio::Io& io) {
      ReportState state;
      selectRealRowFormats(state, layout.n);
      printRealMatrix(io, state, m, layout.n, RealLabel::P, "(m/uF)  ");
      selectCapacitanceLabelledRow(state, layout.n);
      printRealMatrix(io, state, m, layout.n, RealLabel::C, "(uF/km) ");
    });
    const auto expected = concatenated(
        {heading(2, {"MATRIZ DE LOS COEFICIENTES DE MAXWELL DE LOS CONDUCTORES REALES, EN EL TRAMO1, EN ((m/uF)  ):"}),
         expectedSquare(layout.pattern, layout.n, p),
         heading(2, {"MATRIZ DE LAS CAPACITANCIAS DE LOS CONDUCTORES REALES, EN EL TRAMO1, EN ((uF/km) ):"}),
         expectedSquare(layout.pattern, layout.n, c)});
    EXPECT_EQ(records, expected) << "n = " << layout.n;
  }
}

// Formats selected for another order than the matrix's: the heading, then
// each record by those formats, a statement of its own.
TEST(RealSquareLayout, FormatsOfAnotherOrderServeRecordByRecord) {
  RealMatrix8 m;
  m.v.fill(115.821f);
  const auto records = captureRecords([&](rio::Io& io) {
    ReportState state;
    selectRealRowFormats(state, 3);
    printRealMatrix(io, state, m, 2, RealLabel::P, "(m/uF)  ");
  });
  const auto expected = concatenated(
      {heading(2, {"MATRIZ DE LOS COEFICIENTES DE MAXWELL DE LOS CONDUCTORES REALES, EN EL TRAMO1, EN ((m/uF)  ):"}),
       {"           ( 115.8210   115.8210", "[P]abcvw = (" + std::string(34, ' ') + ")",
        "           ( 115.8210   115.8210"}});
  EXPECT_EQ(records, expected);
}

TEST(SquareLayout, OrderOutsideOneToEightPrintsNothing) {
  ComplexMatrix8 m;
  const auto records = captureRecords([&](rio::Io& io) {
    ReportState state;
    selectComplexRowFormats(state, 0);
    printComplexMatrix(io, state, m, 0, "Ohm/km ");
    selectComplexRowFormats(state, 9);
    printComplexMatrix(io, state, m, 9, "Ohm/km ");
  });
  EXPECT_TRUE(records.empty());
}

ComplexMatrix3 complex3(std::initializer_list<Complex> byRows) {
  ComplexMatrix3 m;
  int p = 0;
  for (const Complex& z : byRows) {
    m(p / 3 + 1, p % 3 + 1) = z;
    ++p;
  }
  return m;
}

std::vector<std::string> signTexts(const ReportState& state) {
  std::vector<std::string> texts;
  for (const auto& t : state.signTexts) texts.emplace_back(t.view());
  return texts;
}

TEST(SignPass, ZeroImaginaryPartTakesTheSignOfTheLastNonZeroOne) {
  ReportState state;
  signPass(state, complex3({{1, 0}, {1, -2}, {1, 0}, {1, 0}, {1, 3}, {1, 0}, {1, -0.0f}, {1, 0}, {1, 0}}));
  EXPECT_EQ(signTexts(state), (std::vector<std::string>{"+j", "-j", "-j", "-j", "+j", "+j", "+j", "+j", "+j"}));

  // The state carries over to the next matrix.
  signPass(state, complex3({{1, -1}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}));
  signPass(state, complex3({{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}));
  EXPECT_EQ(signTexts(state), std::vector<std::string>(9, "-j"));
}

TEST(SignPass, InfiniteImaginaryPartKeepsItsSign) {
  ReportState state;
  const float inf = std::numeric_limits<float>::infinity();
  signPass(state, complex3({{1, -1}, {1, inf}, {1, 0}, {1, -inf}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}));
  EXPECT_EQ(signTexts(state), (std::vector<std::string>{"-j", "+j", "+j", "-j", "-j", "-j", "-j", "-j", "-j"}));
}

TEST(Complex3Layout, ZeroAfterANegativeImaginaryPartPrintsMinusJ) {
  const auto records = captureRecords([](rio::Io& io) {
    ReportState state;
    const ComplexMatrix3 z012 = complex3({{58.619f, 217.601f},
                                          {0, 0},
                                          {0, 0},
                                          {-0.004f, -0.015f},
                                          {8.835f, 57.599f},
                                          {0, 0},
                                          {-0.004f, -0.015f},
                                          {0, 0},
                                          {8.835f, 57.599f}});
    signPass(state, z012);
    printComplex3(io, state, Complex3Kind::Z012, z012);
  });
  const std::vector<std::string> expected = {
      "",
      "",
      " MATRIZ DE IMPEDANCIAS DE SECUENCIA, EN (Ohm):",
      "",
      "                  ( 58.619+j217.601   0.000+j  0.000   0.000+j  0.000  )",
      "                  (                                                    )",
      "         [Z]012 = ( -0.004-j  0.015   8.835+j 57.599   0.000+j  0.000  )",
      "                  (                                                    )",
      "                  ( -0.004-j  0.015   0.000-j  0.000   8.835+j 57.599  )"};
  EXPECT_EQ(records, expected);
}

TEST(Complex3Layout, PhaseAndPerUnitLayouts) {
  const auto records = captureRecords([](rio::Io& io) {
    ReportState state;
    const Complex self{25.429f, 110.931f}, mutual{16.595f, 53.336f};
    const ComplexMatrix3 zabc = complex3({self, mutual, mutual, mutual, self, mutual, mutual, mutual, self});
    signPass(state, zabc);
    printComplex3(io, state, Complex3Kind::ZabcTotal, zabc);
    const ComplexMatrix3 z012 = complex3({{58.6184f, 217.6013f},
                                          {1e-4f, 2e-4f},
                                          {0, 0},
                                          {-0.0048f, -0.0145f},
                                          {8.8349f, 57.599f},
                                          {0, 0},
                                          {-0.0048f, -0.0145f},
                                          {0, 0},
                                          {8.8349f, 57.599f}});
    signPass(state, z012);
    ComplexMatrix3 perUnit;
    for (int p = 0; p < 9; ++p) perUnit.v[p] = {z012.v[p].re / 484.0f, z012.v[p].im / 484.0f};
    const std::array<rio::OutItem, 2> bases{100.0f, 220.0f};
    printComplex3(io, state, Complex3Kind::Z012PerUnit, perUnit, 484.0f, bases);
  });
  const std::vector<std::string> expected = {
      "",
      "",
      " MATRIZ DE IMPEDANCIA REDUCIDA DE LOS CONDUCTORES DE FASE, EN (Ohm):",
      "",
      "                  ( 25.429+j110.931  16.595+j 53.336  16.595+j 53.336  )",
      "                  (                                                    )",
      "         [Z]abc = ( 16.595+j 53.336  25.429+j110.931  16.595+j 53.336  )",
      "                  (                                                    )",
      "                  ( 16.595+j 53.336  16.595+j 53.336  25.429+j110.931  )",
      "",
      "",
      "IMPEDANCIAS DE SECUENCIA POR UNIDAD (BASES: 100.0 MVA Y 220.00 kV):",
      "",
      "                  (0.12111+j0.44959 0.00000+j0.00000 0.00000+j0.00000  )",
      "                  (                                                    )",
      "         [Z]012 = (-.00001-j0.00003 0.01825+j0.11901 0.00000+j0.00000  )",
      "                  (                                                    )",
      "                  (-.00001-j0.00003 0.00000-j0.00000 0.01825+j0.11901  )"};
  EXPECT_EQ(records, expected);
}

RealMatrix3 real3(std::initializer_list<float> byRows) {
  RealMatrix3 m;
  int p = 0;
  for (const float x : byRows) {
    m(p / 3 + 1, p % 3 + 1) = x;
    ++p;
  }
  return m;
}

TEST(Real3Layout, FormatsOfEveryKind) {
  const auto records = captureRecords([](rio::Io& io) {
    const std::array<rio::OutItem, 1> unitLabel{"(nF/km) "};
    printReal3(io, real3({9.8978f, -2.0603f, -0.7714f, -2.0603f, 10.4445f, -2.0603f, -0.7714f, -2.0603f, 9.8978f}),
               Real3Kind::Cabc, unitLabel);
    printReal3(io, real3({1.2647f, 0, 0, -0.0001f, 2.1722f, 0, -0.0001f, 0, 2.1722f}), Real3Kind::C012);
    printReal3(io,
               real3({587.3682f, -95.021f, -95.0209f, -95.0209f, 587.3682f, -95.021f, -95.021f, -95.0209f, 587.3682f}),
               Real3Kind::Babc);
    printReal3(io, real3({0.1923f, 0, 0, -0.00001f, 0.3303f, 0, -0.00001f, 0, 0.3303f}), Real3Kind::B012);
  });
  const std::vector<std::string> expected = {
      "",
      "MATRIZ DE CAPACITANCIA REDUCIDA DE LOS CONDUCTORES DE FASE, EN ((nF/km) ):",
      "",
      "                  (  9.8978    -2.0603    -0.7714    )",
      "                  (                                  )",
      "         [C]abc = (  -2.0603    10.4445    -2.0603   )",
      "                  (                                  )",
      "                  ( -0.7714    -2.0603     9.8978    )",
      "",
      "",
      "MATRIZ DE CAPACITANCIAS DE SECUENCIA, EN (uF):",
      "",
      "                  (  1.2647     0.0000     0.0000    )",
      "                  (                                  )",
      "         [C]012 = ( -0.0001     2.1722     0.0000    )",
      "                  (                                  )",
      "                  ( -0.0001     0.0000     2.1722    )",
      "",
      "",
      "MATRIZ DE SUCEPTANCIAS, EN (uS):",
      "",
      "                  ( 587.3682    -95.0210    -95.0209    )",
      "                  (                                     )",
      "         [B]abc = ( -95.0209    587.3682    -95.0210    )",
      "                  (                                     )",
      "                  ( -95.0210    -95.0209    587.3682    )",
      "",
      "",
      "MATRIZ DE SUCEPTANCIAS DE SECUENCIA, EN (uS):",
      "",
      "                  (   0.1923      0.0000      0.0000    )",
      "                  (                                     )",
      "         [B]012 = (  -0.0000      0.3303      0.0000    )",
      "                  (                                     )",
      "                  (  -0.0000      0.0000      0.3303    )"};
  EXPECT_EQ(records, expected);
}

}  // namespace
}  // namespace torvela::report
