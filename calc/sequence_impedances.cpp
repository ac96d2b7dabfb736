// Reduction of the series impedances to three phases (ground wires
// eliminated, two circuits combined in parallel), transposition over the
// three sections and the sequence impedances with their per-unit values.

#include "calc/sequence_impedances.h"
#include "recordio/unit_numbers.h"

#include <cmath>

#include "calc/calculation.h"
#include "calc/complex_kernels.h"
#include "calc/sequence_matrices.h"
#include "report/matrix_printer.h"

namespace torvela {
namespace {


// The 3x3 block of w whose first element is (row, column).
ComplexMatrix3 block(const ComplexMatrix8& w, int row, int column) {
  ComplexMatrix3 b;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) b(i, j) = w(row + i - 1, column + j - 1);
  return b;
}

ComplexMatrix3 difference(const ComplexMatrix3& a, const ComplexMatrix3& b) {
  ComplexMatrix3 d;
  for (int p = 0; p < 9; ++p) d.v[p] = {a.v[p].re - b.v[p].re, a.v[p].im - b.v[p].im};
  return d;
}

ComplexMatrix3 product(const ComplexMatrix3& a, const ComplexMatrix3& b) {
  ComplexMatrix3 c;
  complexProduct3(a.data(), b.data(), c.data(), 3);
  return c;
}

// (re, im) * (factor + j0), in extended precision.
ExtendedComplex scaled(long double factor, long double re, long double im) {
  return {factor * re - 0.0L * im, factor * im + 0.0L * re};
}

float perUnit(float value, float baseImpedance) {
  return static_cast<float>(static_cast<long double>(value) / baseImpedance);
}

void storePerUnitValues(const ComplexMatrix3& z012, float baseImpedance, CalcResults& results) {
  results.r0PerUnit = perUnit(z012(1, 1).re, baseImpedance);
  results.x0PerUnit = perUnit(std::fabs(z012(1, 1).im), baseImpedance);
  results.r1PerUnit = perUnit(z012(2, 2).re, baseImpedance);
  results.x1PerUnit = perUnit(std::fabs(z012(2, 2).im), baseImpedance);
}

// The sign pass runs for every source, so the sign state is the same
// whatever is printed.
void printPhaseImpedances(CalculationContext& context, const ComplexMatrix3& zabcTotal) {
  report::signPass(context.report, zabcTotal);
  report::buildComplex3Formats(context.io, context.report, report::Complex3Kind::ZabcTotal);
  if (context.source == InputSource::Catalogue) return;
  context.io.write(ReportUnit, "(//' MATRIZ DE IMPEDANCIA REDUCIDA', ' DE LOS CONDUCTORES DE FASE, EN (Ohm):'/)");
  report::printComplex3(context.io, context.report, report::Complex3Kind::ZabcTotal);
}

void printSequenceImpedances(CalculationContext& context, const ComplexMatrix3& z012) {
  const LineData& line = context.line;
  context.io.write(ReportUnit, "( //' MATRIZ DE IMPEDANCIAS DE SECUENCIA, EN (Ohm):'/)");
  report::signPass(context.report, z012);
  storePerUnitValues(z012, line.baseImpedance, context.results);
  report::printComplex3(context.io, context.report, report::Complex3Kind::Z012);

  context.io.write(ReportUnit, "(//'IMPEDANCIAS DE SECUENCIA POR UNIDAD (BASES: ',F5.1 ' MVA Y ',F6.2,' kV):'/)",
                   line.baseMva, line.nominalVoltage);
  report::printComplex3(context.io, context.report, report::Complex3Kind::Z012PerUnit, line.baseImpedance);
}

}  // namespace

void combineTwoCircuits(ComplexMatrix8& w) {
  const ComplexMatrix3 z11 = block(w, 1, 1), z12 = block(w, 1, 4);
  const ComplexMatrix3 z21 = block(w, 4, 1), z22 = block(w, 4, 4);
  ComplexMatrix3 d1 = difference(z11, z12);
  const ComplexMatrix3 d2 = difference(z21, z22);
  ComplexMatrix3 s = difference(d1, d2);
  complexInvert(s.data(), 3, 3);
  for (Complex& e : d1.v) e = {-e.re, -e.im};
  // The parallel combination needs Z21 - Z11; D2 = Z21 - Z22 agrees with it
  // only when both circuits are alike (Z22 = Z11).
  const ComplexMatrix3 q = product(product(d1, s), difference(z21, z11));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w(i, j) = {z11(i, j).re - q(i, j).re, z11(i, j).im - q(i, j).im};
}

void reduceToPhases(ComplexMatrix8& w, const LineData& line) {
  if (line.groundWireCount >= 1 && line.conductorCount > line.phaseConductorCount)
    kronEliminate(w.data(), ComplexMatrix8::leadingDimension, line.conductorCount, line.phaseConductorCount);
  if (line.phaseConductorCount == 6) combineTwoCircuits(w);
}

ComplexMatrix3 transposedPhaseImpedances(const ComplexMatrix8& w, const LineData& line) {
  ComplexMatrix3 t, z2, z3;
  complexProduct3(rotationR.data(), w.data(), t.data(), ComplexMatrix8::leadingDimension);
  complexProduct3(t.data(), rotationRTransposed.data(), z2.data(), 3);
  complexProduct3(rotationRTransposed.data(), w.data(), t.data(), ComplexMatrix8::leadingDimension);
  complexProduct3(t.data(), rotationR.data(), z3.data(), 3);

  const long double f1 = line.transpositionFactors[0], f2 = line.transpositionFactors[1],
                    f3 = line.transpositionFactors[2];
  ComplexMatrix3 total;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      const ExtendedComplex a = scaled(f1, w(i, j).re, w(i, j).im);
      const ExtendedComplex b = scaled(f2, z2(i, j).re, z2(i, j).im);
      const ExtendedComplex c = scaled(f3, z3(i, j).re, z3(i, j).im);
      const ExtendedComplex sum = scaled(line.lineLength, a.re + b.re + c.re, a.im + b.im + c.im);
      total(i, j) = {static_cast<float>(sum.re), static_cast<float>(sum.im)};
    }
  }
  return total;
}

ComplexMatrix3 sequenceImpedances(const ComplexMatrix3& zabcTotal) {
  return product(product(sequenceAInverse, zabcTotal), sequenceA);
}

void computeSequenceImpedances(CalculationContext& context) {
  const LineData& line = context.line;
  CalcResults& results = context.results;
  ComplexMatrix8& w = results.workMatrix;

  reduceToPhases(w, line);
  const ComplexMatrix3 zabcTotal = transposedPhaseImpedances(w, line);
  printPhaseImpedances(context, zabcTotal);

  results.Z012 = sequenceImpedances(zabcTotal);
  printSequenceImpedances(context, results.Z012);

  complexClear(w.data(), ComplexMatrix8::leadingDimension);
  report::buildRealRowFormats(context.io, context.report, line.conductorCount);
}

}  // namespace torvela
