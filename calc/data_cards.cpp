// The two fixed-column cards that carry a catalogue line into the load-flow
// and the short-circuit programs, written to the card file on unit 4.

#include <string_view>
#include "recordio/unit_numbers.h"

#include "calc/calculation.h"
#include "linedata/conductor_catalogue.h"

namespace torvela {
namespace {

// The network programs know a bus by its name and one of these voltage codes;
// any other voltage gets a blank code.
std::string_view voltageCodeOf(float nominalVoltage) {
  if (nominalVoltage == 132.0f) return " 132";
  if (nominalVoltage == 13.2f) return "13.2";
  if (nominalVoltage == 11.4f) return "11.4";
  if (nominalVoltage == 33.0f) return "  33";
  return "    ";
}

// Half a sequence susceptance (uS) in per unit of the line's admittance base.
float halfSusceptancePerUnit(float susceptance, float admittanceBase) {
  return static_cast<float>(static_cast<long double>(susceptance) / admittanceBase * 0.5L);
}

int32_t maximumCurrentOf(int32_t code) {
  return ConductorCatalogue::isValidCode(code) ? ConductorCatalogue::row(code).maximumCurrent : 0;
}

}  // namespace

void writeDataCards(CalculationContext& context, const CatalogueSelection& selection,
                    const rio::FixedText<34>& cardFileName) {
  rio::Io& io = context.io;
  const CalcResults& results = context.results;
  const float admittanceBase = static_cast<float>(1000000.0L / context.line.baseImpedance);
  const float halfB1 = halfSusceptancePerUnit(results.B012(2, 2), admittanceBase);
  const float halfB0 = halfSusceptancePerUnit(results.B012(1, 1), admittanceBase);

  io.open(CardUnit, cardFileName.view());
  const rio::FixedText<4> voltageCode(voltageCodeOf(context.line.nominalVoltage));
  io.write(CardUnit,
           "(//' PARA EL PROGRAMA DE FLUJOS DEL E.P.R.I.:' /'L  QMR',A8,A4,1X,A8,A4,2X,I4,1X,F6.4,F6.4,6X,F6.4)",
           selection.startBusName, voltageCode, selection.endBusName, voltageCode,
           maximumCurrentOf(selection.phaseConductorCode), results.r1PerUnit, results.x1PerUnit, halfB1);
  io.write(CardUnit, "(//' PARA EL PROGRAMA DE CORTOCIRCUITO:' /A8,A4,1X,A8,A4,7X,8(F6.4)/)", selection.startBusName,
           voltageCode, selection.endBusName, voltageCode, results.r1PerUnit, results.x1PerUnit, halfB1, halfB1,
           results.r0PerUnit, results.x0PerUnit, halfB0, halfB0);
  io.close(CardUnit);
}

}  // namespace torvela
