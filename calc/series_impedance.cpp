// Units-system constants and the series impedance matrix of the real
// conductors with the earth-return terms of Carson's simplified formulas.

#include "calc/series_impedance.h"
#include "recordio/unit_numbers.h"

#include <cmath>

#include "calc/calculation.h"
#include "report/matrix_printer.h"

namespace torvela {
namespace {


struct UnitSystemConstants {
  float resistancePerHertz;
  float reactancePerHertz;
  float depthFactor;
  float potentialFactor;
  const char* potentialUnitLabel;
  const char* capacitanceUnitLabel;
};

constexpr UnitSystemConstants MetricConstants{0.0009869f, 0.001256637f, 658.4f, 17.975f, "  km/uF ", "  nF/km "};
constexpr UnitSystemConstants EnglishConstants{0.001588f, 0.00202193f, 2160.0f, 11.1695f, "milla/uF", "nF/milla"};

void applyUnitSystem(const UnitSystemConstants& k, const LineData& line, CalcResults& results) {
  const long double f = line.frequency;
  results.ResistanceFactor = static_cast<float>(k.resistancePerHertz * f);
  results.ReactanceFactor = static_cast<float>(k.reactancePerHertz * f);
  results.EarthReturnDepth = static_cast<float>(k.depthFactor * std::sqrt(line.earthResistivity / f));
  results.PotentialFactor = k.potentialFactor;
  results.potentialUnitLabel = rio::FixedText<8>(k.potentialUnitLabel);
  results.capacitanceUnitLabel = rio::FixedText<8>(k.capacitanceUnitLabel);
}

}  // namespace

void selectUnitSystem(const LineData& line, CalcResults& results) {
  applyUnitSystem(line.unitSystem == UnitSystem::English ? EnglishConstants : MetricConstants, line, results);
  results.AngularFrequency = static_cast<float>(static_cast<long double>(6.283185f) * line.frequency);
}

void fillSeriesImpedance(const LineData& line, CalcResults& results) {
  const int n = line.conductorCount;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const long double ownResistance = (i == j) ? line.resistance[i - 1] : 0.0f;
      const float depthRatio = results.EarthReturnDepth / line.inductanceDistances(i, j);
      Complex& z = results.workMatrix(i, j);
      z.re = static_cast<float>(results.ResistanceFactor + ownResistance);
      z.im = static_cast<float>(static_cast<long double>(results.ReactanceFactor) * std::log(depthRatio));
    }
  }
}

void computeSeriesImpedance(CalculationContext& context) {
  const LineData& line = context.line;
  CalcResults& results = context.results;
  selectUnitSystem(line, results);
  if (line.conductorCount < 1 || line.conductorCount > MaxConductors) return;
  fillSeriesImpedance(line, results);
  report::buildComplexRowFormats(context.io, context.report, line.conductorCount);
  if (context.source == InputSource::Catalogue) return;
  context.io.write(ReportUnit,
                   "(///28X,'RESULTADOS DEL CALCULO' //' MATRIZ DE IMPEDANCIA DE LOS CONDUCTORES REALES,',"
                   " ' PARA EL TRAMO 1, EN ( ',A7,'):'/)",
                   line.resistanceUnit);
  report::printComplexMatrix(context.io, context.report, results.workMatrix, line.conductorCount);
}

}  // namespace torvela
