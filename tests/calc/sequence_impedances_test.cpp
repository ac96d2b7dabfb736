#include "calc/sequence_impedances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "calc/complex_kernels.h"
#include "calc/line_fixtures.h"
#include "calc/series_impedance.h"

namespace torvela {
namespace {

using torvela::testing::LineShape;
using torvela::testing::makeLine;
using torvela::testing::singleCircuit185;
using Dc = std::complex<double>;
using DMatrix = std::vector<std::vector<Dc>>;

ComplexMatrix8 seriesImpedance(const LineData& line) {
  UnitSystemConstants units;
  selectUnitSystem(line, units);
  return seriesImpedances(line, units).Zabcvw;
}

DMatrix toDouble(const ComplexMatrix8& m, int n) {
  DMatrix d(n, std::vector<Dc>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) d[i][j] = Dc(m(i + 1, j + 1).re, m(i + 1, j + 1).im);
  return d;
}

// Gauss-Jordan with partial pivoting, in double.
DMatrix inverse(DMatrix a) {
  const int n = static_cast<int>(a.size());
  DMatrix b(n, std::vector<Dc>(n));
  for (int i = 0; i < n; ++i) b[i][i] = 1.0;
  for (int k = 0; k < n; ++k) {
    int best = k;
    for (int r = k + 1; r < n; ++r)
      if (std::abs(a[r][k]) > std::abs(a[best][k])) best = r;
    std::swap(a[k], a[best]);
    std::swap(b[k], b[best]);
    const Dc pivot = a[k][k];
    for (int c = 0; c < n; ++c) {
      a[k][c] /= pivot;
      b[k][c] /= pivot;
    }
    for (int r = 0; r < n; ++r) {
      if (r == k) continue;
      const Dc factor = a[r][k];
      for (int c = 0; c < n; ++c) {
        a[r][c] -= factor * a[k][c];
        b[r][c] -= factor * b[k][c];
      }
    }
  }
  return b;
}

// Phase impedances of two circuits in parallel, conductors with the same
// voltage phase by phase, ground wires at zero voltage: the inverse of the
// summed 3x3 blocks of the admittances of the phase conductors.
DMatrix parallelCombination(const DMatrix& z) {
  const DMatrix y = inverse(z);
  DMatrix sum(3, std::vector<Dc>(3));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sum[i][j] = y[i][j] + y[i][j + 3] + y[i + 3][j] + y[i + 3][j + 3];
  return inverse(sum);
}

void expectBlockNear(const ComplexMatrix8& actual, const DMatrix& expected, double relative) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const Dc e = expected[i][j];
      const double tolerance = relative * std::abs(e);
      EXPECT_NEAR(actual(i + 1, j + 1).re, e.real(), tolerance) << i + 1 << "," << j + 1;
      EXPECT_NEAR(actual(i + 1, j + 1).im, e.imag(), tolerance) << i + 1 << "," << j + 1;
    }
  }
}

void expectSymmetricBlock(const ComplexMatrix8& w, double relative) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = i + 1; j <= 3; ++j) {
      EXPECT_NEAR(w(i, j).re, w(j, i).re, relative * std::fabs(w(i, j).re)) << i << "," << j;
      EXPECT_NEAR(w(i, j).im, w(j, i).im, relative * std::fabs(w(i, j).im)) << i << "," << j;
    }
  }
}

TEST(SequenceImpedances, SingleCircuit185AgreesWithTheClassicalFormulas) {
  LineShape shape = singleCircuit185();
  shape.f1 = shape.f2 = shape.f3 = 1.0f / 3.0f;
  const LineData line = makeLine(shape);
  ComplexMatrix8 w = seriesImpedance(line);
  reduceToPhases(w, line);
  const ComplexMatrix3 z012 = sequenceImpedances(transposedPhaseImpedances(w, line));

  const double x = 0.06283185, re = 0.049345, depth = 658.4 * std::sqrt(2.0), gmr = 0.007676;
  const double gmd = std::cbrt(4.0 * 4.0 * 8.0);
  const double length = 100.0;
  EXPECT_NEAR(z012(2, 2).im / length, 0.4, 0.02);
  EXPECT_NEAR(z012(2, 2).im / length, x * std::log(gmd / gmr), 1e-3);
  EXPECT_NEAR(z012(2, 2).re / length, 0.157, 2e-4);
  EXPECT_NEAR(z012(1, 1).re / length, 0.157 + 3 * re, 5e-4);
  EXPECT_NEAR(z012(1, 1).im / length, x * std::log(depth * depth * depth / (gmr * gmd * gmd)), 2e-3);
  EXPECT_NEAR(z012(3, 3).im, z012(2, 2).im, 1e-3);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      if (i != j) {
        EXPECT_LT(std::hypot(z012(i, j).re, z012(i, j).im), 0.02) << i << "," << j;
      }
    }
  }
}

TEST(SequenceImpedances, EqualFactorsOnASymmetricMatrixGiveEqualDiagonals) {
  LineShape shape = singleCircuit185();
  shape.f1 = shape.f2 = shape.f3 = 1.0f / 3.0f;
  const LineData line = makeLine(shape);
  const ComplexMatrix3 total = transposedPhaseImpedances(seriesImpedance(line), line);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(total(i, i).re, total(1, 1).re);
    EXPECT_FLOAT_EQ(total(i, i).im, total(1, 1).im);
    for (int j = 1; j <= 3; ++j) {
      if (i == j) continue;
      EXPECT_FLOAT_EQ(total(i, j).re, total(1, 2).re);
      EXPECT_FLOAT_EQ(total(i, j).im, total(1, 2).im);
    }
  }
}

TEST(SequenceImpedances, UntransposedLineIsTheLengthTimesThePhaseMatrix) {
  LineShape shape = singleCircuit185();
  shape.f1 = 1.0f;
  shape.f2 = shape.f3 = 0.0f;
  shape.length = 37.5f;
  const LineData line = makeLine(shape);
  const ComplexMatrix8 w = seriesImpedance(line);
  const ComplexMatrix3 total = transposedPhaseImpedances(w, line);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(total(i, j).re, 37.5f * w(i, j).re);
      EXPECT_EQ(total(i, j).im, 37.5f * w(i, j).im);
    }
  }
}

TEST(SequenceImpedances, TranspositionRotatesThePhases) {
  LineShape shape = singleCircuit185();
  shape.slots[0].height = 17.0f;  // no symmetry left
  shape.f1 = 0.0f;
  shape.f2 = 1.0f;
  shape.f3 = 0.0f;
  shape.length = 1.0f;
  const LineData line = makeLine(shape);
  const ComplexMatrix8 w = seriesImpedance(line);
  const ComplexMatrix3 second = transposedPhaseImpedances(w, line);
  const int sigma[3] = {2, 3, 1};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(second(i, j).im, w(sigma[i - 1], sigma[j - 1]).im);
}

TEST(Reduction, WithoutGroundWiresThePhaseBlockStays) {
  const LineData line = makeLine(singleCircuit185());
  ComplexMatrix8 w = seriesImpedance(line);
  const ComplexMatrix8 before = w;
  reduceToPhases(w, line);
  for (int p = 0; p < 64; ++p) EXPECT_EQ(w.v[p].im, before.v[p].im);
}

TEST(Reduction, OneGroundWireIsEliminated) {
  LineShape shape = singleCircuit185();
  shape.slots.push_back({3.54f, 0.00001f, 0.0f, 21.0f});
  shape.groundWires = 1;
  const LineData line = makeLine(shape);
  ComplexMatrix8 w = seriesImpedance(line);
  DMatrix z = toDouble(w, 4);
  reduceToPhases(w, line);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) z[r][c] -= z[r][3] * z[3][c] / z[3][3];
  expectBlockNear(w, z, 1e-6);
}

// Two circuits on one tower: phases a, b, c stacked on each side.
LineShape doubleCircuit() {
  LineShape shape;
  for (const float x : {-5.0f, 5.0f})
    for (const float h : {20.0f, 26.0f, 32.0f}) shape.slots.push_back({0.0785f, 0.0125f, x, h});
  return shape;
}

TEST(TwoCircuits, SymmetricTowerGivesTheParallelCombination) {
  const LineData line = makeLine(doubleCircuit());
  ComplexMatrix8 w = seriesImpedance(line);
  const DMatrix expected = parallelCombination(toDouble(w, 6));

  combineTwoCircuits(w);
  expectBlockNear(w, expected, 1e-5);
  expectSymmetricBlock(w, 1e-5);
}

TEST(TwoCircuits, DifferingCircuitsWithGroundWiresGiveTheParallelCombination) {
  LineShape shape = doubleCircuit();
  // Circuit 2 of another conductor, hung lower and further out.
  for (int k = 3; k < 6; ++k) shape.slots[k] = {0.157f, 0.0076f, 6.5f, shape.slots[k].height - 1.5f};
  shape.slots[4].x = 7.0f;
  shape.slots.push_back({3.54f, 0.00001f, -3.0f, 38.0f});
  shape.slots.push_back({0.6f, 0.0004f, 4.0f, 37.0f});
  shape.groundWires = 2;
  const LineData line = makeLine(shape);
  ComplexMatrix8 w = seriesImpedance(line);
  const DMatrix expected = parallelCombination(toDouble(w, 8));
  reduceToPhases(w, line);
  expectBlockNear(w, expected, 1e-5);
  expectSymmetricBlock(w, 1e-5);
}

// The per-unit matrix divides each part by the base; the card values take
// the reactances as magnitudes, so a capacitive sequence still gives x >= 0.
TEST(SequenceImpedances, PerUnitValuesAndCardValues) {
  LineShape shape = singleCircuit185();
  shape.f1 = 1.0f;
  shape.f2 = shape.f3 = 0.0f;
  LineData line = makeLine(shape);
  line.baseImpedance = 174.24f;
  ComplexMatrix8 zabcvw;
  for (int i = 1; i <= 3; ++i) zabcvw(i, i) = {0.25f, -0.75f};
  const SequenceImpedanceValues values = sequenceImpedanceValues(zabcvw, line);
  for (int p = 0; p < 9; ++p) {
    EXPECT_EQ(values.Z012PerUnit.v[p].re, values.Z012.v[p].re / 174.24f) << p;
    EXPECT_EQ(values.Z012PerUnit.v[p].im, values.Z012.v[p].im / 174.24f) << p;
  }
  EXPECT_LT(values.Z012(1, 1).im, 0.0f);
  EXPECT_NEAR(values.Z012(1, 1).re, 25.0f, 1e-3f);
  EXPECT_EQ(values.r0PerUnit, values.Z012(1, 1).re / 174.24f);
  EXPECT_EQ(values.x0PerUnit, -values.Z012(1, 1).im / 174.24f);
  EXPECT_EQ(values.r1PerUnit, values.Z012(2, 2).re / 174.24f);
  EXPECT_EQ(values.x1PerUnit, -values.Z012(2, 2).im / 174.24f);
  EXPECT_GT(values.x1PerUnit, 0.0f);
}

}  // namespace
}  // namespace torvela
