// The shunt side of the line: potential coefficients of the real conductors,
// their capacitances, the phase capacitances with the ground wires
// eliminated, the transposed total and sequence capacitances, and the
// susceptances with their per-unit values.

#include <algorithm>
#include <cmath>
#include "recordio/unit_numbers.h"

#include "calc/calculation.h"
#include "calc/complex_kernels.h"
#include "calc/sequence_matrices.h"
#include "report/matrix_printer.h"

namespace torvela {
namespace {

using report::Real3Kind;
using report::RealLabel;

// The catalogue dialogue's line gets the shortened report.

// Potential coefficients of every pair of real conductors; the quotient is
// rounded to a float before its logarithm is taken.
void fillPotentialCoefficients(ComplexMatrix8& w, const LineData& line, float potentialFactor, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const float ratio = line.imageDistances(i, j) / line.capacitanceDistances(i, j);
      w(i, j) = {static_cast<float>(static_cast<long double>(potentialFactor) * std::log(ratio)), 0.0f};
    }
}

RealMatrix8 scaledRealParts(const ComplexMatrix8& w, int n, float scale) {
  RealMatrix8 parts;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) parts(i, j) = static_cast<float>(static_cast<long double>(scale) * w(i, j).re);
  return parts;
}

RealMatrix3 realParts(const ComplexMatrix3& c) {
  RealMatrix3 parts;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) parts(i, j) = c(i, j).re;
  return parts;
}

// Everything of the 8 x 8 matrix outside its leading m x m block becomes 0.
void clearOutsidePhaseBlock(ComplexMatrix8& w, int m) {
  for (int j = 1; j <= ComplexMatrix8::leadingDimension; ++j)
    for (int i = 1; i <= ComplexMatrix8::leadingDimension; ++i)
      if (i > m || j > m) w(i, j) = {0.0f, 0.0f};
}

// Sums the four 3 x 3 blocks of the leading 6 x 6 block, which joins the
// conductors 1-3 and 4-6 phase by phase (the lower blocks are zero for a
// single circuit), and scales the result from uF to nF. The result is also
// left in the leading 3 x 3 block of the work matrix.
ComplexMatrix3 combinePhasesInNanofarad(ComplexMatrix8& w) {
  ComplexMatrix3 cabc;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const Complex sum = roundToFloat({static_cast<long double>(w(i, j).re) + w(i, j + 3).re + w(i + 3, j).re +
                                            w(i + 3, j + 3).re,
                                        static_cast<long double>(w(i, j).im) + w(i, j + 3).im + w(i + 3, j).im +
                                            w(i + 3, j + 3).im});
      // A complex product with (1000, 0).
      cabc(i, j) = roundToFloat({1000.0L * sum.re - 0.0L * sum.im, 1000.0L * sum.im + 0.0L * sum.re});
    }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w(i, j) = cabc(i, j);
  return cabc;
}

// first * middle * last, the first product stored before the second is formed.
ComplexMatrix3 tripleProduct(const ComplexMatrix3& first, const ComplexMatrix3& middle, const ComplexMatrix3& last) {
  ComplexMatrix3 scratch;
  ComplexMatrix3 result;
  complexProduct3(first.data(), middle.data(), scratch.data(), ComplexMatrix3::leadingDimension);
  complexProduct3(scratch.data(), last.data(), result.data(), ComplexMatrix3::leadingDimension);
  return result;
}

// The three sections of the transposed line weighted by their factors, times
// the length: nF/km x km / 1000 gives uF.
ComplexMatrix3 transposedTotal(const ComplexMatrix3& cabc, const LineData& line) {
  const ComplexMatrix3 second = tripleProduct(rotationR, cabc, rotationRTransposed);
  const ComplexMatrix3 third = tripleProduct(rotationRTransposed, cabc, rotationR);
  const long double f1 = line.transpositionFactors[0];
  const long double f2 = line.transpositionFactors[1];
  const long double f3 = line.transpositionFactors[2];
  const long double length = line.lineLength;
  ComplexMatrix3 total;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const ExtendedComplex weighted{f1 * cabc(i, j).re + f2 * second(i, j).re + f3 * third(i, j).re,
                                     f1 * cabc(i, j).im + f2 * second(i, j).im + f3 * third(i, j).im};
      total(i, j) = roundToFloat({weighted.re * length / 1000.0L, weighted.im * length / 1000.0L});
    }
  return total;
}

ComplexMatrix3 sequenceCapacitances(const ComplexMatrix3& total) {
  return tripleProduct(sequenceAInverse, total, sequenceA);
}

RealMatrix3 susceptances(const ComplexMatrix3& capacitances, float angularFrequency) {
  RealMatrix3 b;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      b(i, j) = static_cast<float>(static_cast<long double>(angularFrequency) * capacitances(i, j).re);
  return b;
}

// uS on the base admittance of the line: B / (1 000 000 / baseImpedance).
RealMatrix3 perUnitSusceptances(const RealMatrix3& b, float baseImpedance) {
  const float admittanceBase = static_cast<float>(1000000.0L / baseImpedance);
  RealMatrix3 perUnit;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) perUnit(i, j) = b(i, j) / admittanceBase;
  return perUnit;
}

}  // namespace

void computeCapacitances(CalculationContext& context) {
  rio::Io& io = context.io;
  const LineData& line = context.line;
  CalcResults& results = context.results;
  ComplexMatrix8& w = results.workMatrix;
  const bool fullReport = context.source != InputSource::Catalogue;
  const int n = std::clamp<int>(line.conductorCount, 0, MaxConductors);
  const int m = std::clamp<int>(line.phaseConductorCount, 0, n);

  fillPotentialCoefficients(w, line, results.PotentialFactor, n);
  if (fullReport) {
    io.write(ReportUnit,
             "(//'MATRIZ DE LOS COEFICIENTES DE MAXWELL', ' DE LOS CONDUCTORES REALES, EN EL TRAMO1, EN "
             "(',A8,'):'/)",
             results.potentialUnitLabel);
    report::printRealMatrix(io, context.report, scaledRealParts(w, n, 1.0f), n, RealLabel::P);
  }

  complexInvert(w.data(), ComplexMatrix8::leadingDimension, n);
  report::buildCapacitanceLabelledRow(io, context.report, n);
  if (fullReport) {
    io.write(ReportUnit,
             "(//'MATRIZ DE LAS CAPACITANCIAS DE LOS', ' CONDUCTORES REALES, EN EL TRAMO1, EN (',A8,'):'/)",
             results.capacitanceUnitLabel);
    report::printRealMatrix(io, context.report, scaledRealParts(w, n, 1000.0f), n, RealLabel::C);
  }

  // The reduction works on the potential coefficients recovered by a second
  // inversion, not on the matrix first formed.
  complexInvert(w.data(), ComplexMatrix8::leadingDimension, n);
  if (line.groundWireCount >= 1) kronEliminate(w.data(), ComplexMatrix8::leadingDimension, n, m);
  clearOutsidePhaseBlock(w, m);
  complexInvert(w.data(), ComplexMatrix8::leadingDimension, m);

  const ComplexMatrix3 cabc = combinePhasesInNanofarad(w);
  if (fullReport) {
    io.write(ReportUnit, "(/'MATRIZ DE CAPACITANCIA REDUCIDA DE LOS', ' CONDUCTORES DE FASE, EN (',A8,'):'/)",
             results.capacitanceUnitLabel);
    report::printReal3(io, context.report, realParts(cabc), Real3Kind::Cabc);
  }

  results.CabcTotal = transposedTotal(cabc, line);
  if (fullReport) {
    io.write(ReportUnit, "( //'MATRIZ DE CAPACITANCIA TOTAL, EN (uF):'/)");
    report::printReal3(io, context.report, realParts(results.CabcTotal), Real3Kind::Cabc);
  }

  results.C012 = sequenceCapacitances(results.CabcTotal);
  if (fullReport) {
    io.write(ReportUnit, "( //'MATRIZ DE CAPACITANCIAS DE SECUENCIA, EN (uF):'/)");
    report::printReal3(io, context.report, realParts(results.C012), Real3Kind::C012);
  }

  results.Babc = susceptances(results.CabcTotal, results.AngularFrequency);
  if (fullReport) {
    io.write(ReportUnit, "(//'MATRIZ DE SUCEPTANCIAS, EN (uS):'/)");
    report::printReal3(io, context.report, results.Babc, Real3Kind::Babc);
  }

  io.write(ReportUnit, "( //'MATRIZ DE SUCEPTANCIAS DE SECUENCIA,' ' EN (uS):'/)");
  results.B012 = susceptances(results.C012, results.AngularFrequency);
  report::printReal3(io, context.report, results.B012, Real3Kind::B012);

  results.B012PerUnit = perUnitSusceptances(results.B012, line.baseImpedance);
  io.write(ReportUnit, "(//'SUCEPTANCIAS DE SECUENCIA POR UNIDAD (BASES: ',F5.1 ' MVA Y ',F6.2,' kV):'/)", line.baseMva,
           line.nominalVoltage);
  report::printReal3(io, context.report, results.B012PerUnit, Real3Kind::B012);
}

}  // namespace torvela
