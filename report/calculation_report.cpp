#include "report/calculation_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "linedata/conductor_catalogue.h"
#include "recordio/unit_numbers.h"
#include "report/matrix_printer.h"

namespace torvela::report {
namespace {

// The items of three rows, one after the other.
template <std::size_t N, std::size_t... I>
std::array<rio::OutItem, 3 * N> joined(const std::array<std::array<rio::OutItem, N>, 3>& rows,
                                       std::index_sequence<I...>) {
  return {rows[I / N][I % N]...};
}
template <std::size_t N>
std::array<rio::OutItem, 3 * N> joined(const std::array<rio::OutItem, N>& first, const std::array<rio::OutItem, N>& second,
                                       const std::array<rio::OutItem, N>& third) {
  return joined<N>({first, second, third}, std::make_index_sequence<3 * N>{});
}

bool isFullReport(const ReportContext& context) { return context.source != InputSource::Catalogue; }

// The order of the n x n matrices, at most the eight slots.
int matrixOrder(const LineData& line) { return std::clamp<int>(line.conductorCount, 0, MaxConductors); }

// Each section below is one statement: its heading, then an empty record
// and a row for each of the three (the records that a statement of the
// heading and one of each row write).
void writePropagationConstants(rio::Io& io, const LineConstantValues& values) {
  const auto& theta = values.propagationConstants;
  const auto row = [&](int32_t s) {
    return std::array<rio::OutItem, 5>{s, theta[s].modulus, theta[s].degrees, theta[s].value.re, theta[s].value.im};
  };
  const auto items = joined(row(0), row(1), row(2));
  io.writeItems(ReportUnit,
                "(//'CONSTANTES DE PROPAGACION DE SECUENCIA:', ' Omega*Long = Alfa*Long + jBeta*Long'/"
                "3(/'Omega*Long(',I1,')= ',F8.5,' /',F7.2,' grad.  =', F8.5,' Neper +j',F8.5,' rad.'/))",
                items);
}

// A zero imaginary part prints "-j".
void writeCharacteristicImpedances(rio::Io& io, const LineConstantValues& values) {
  const auto row = [&](int32_t s) {
    const PolarComplex& zc = values.characteristicImpedances[s];
    const char* signText = zc.value.im > 0.0f ? "+j" : "-j";
    return std::array<rio::OutItem, 6>{s, zc.modulus, zc.degrees, zc.value.re, signText, std::fabs(zc.value.im)};
  };
  const auto items = joined(row(0), row(1), row(2));
  io.writeItems(ReportUnit,
                "(//'IMPEDANCIAS CARACTERISTICAS DE SECUENCIA:'/"
                "3(/'Zc(',I1,') = ',F8.3,' /',F6.2,'grad.  =', F8.3,' ',A2,F8.3,' Ohm'/))",
                items);
}

void writeGeneralizedConstants(rio::Io& io, const LineConstantValues& values) {
  const auto polar = [](const PolarComplex& constant) {
    return std::array<rio::OutItem, 4>{constant.modulus, constant.degrees, constant.value.re, constant.value.im};
  };
  const auto items = joined(polar(values.A), polar(values.B), polar(values.C));
  io.writeItems(ReportUnit,
                "(//'CONSTANTES GENERALIZADAS PARA LA SECUENCIA DIRECTA:'//"
                "'A = ',F10.5,' /',F8.4,' grad. =',F10.5,'+j',F10.5//"
                "'B = ',F10.5,' /',F8.4,' grad. =',F10.5,'+j',F10.5, ' Ohm'//"
                "'C = ',F10.5,' /',F8.4,' grad. =',F10.5,'+j',F10.5,' S'/)",
                items);
}

void writeImpulseWaves(rio::Io& io, const LineConstantValues& values, int n) {
  io.write(ReportUnit, "( //'PARAMETROS RELACIONADOS CON ONDAS IMPULSIVAS:')");
  for (int32_t k = 1; k <= n; ++k) {
    const ImpulseWave& wave = values.impulseWaves[k - 1];
    io.write(ReportUnit,
             "( /'CONDUCTOR REAL NUMERO ... ... .. ... = ',I9,/ 'IMPEDANCIA DE ONDA IMPULSIVA ... ... = "
             "',F9.2,' (Ohm)'/ 'TIEMPO DE TRANSITO DE ONDA IMPULSIVA = ',F9.2,' (us)')",
             k, wave.surgeImpedance, wave.travelTime);
  }
}

int32_t maximumCurrentOf(int32_t code) {
  return ConductorCatalogue::isValidCode(code) ? ConductorCatalogue::row(code).maximumCurrent : 0;
}

}  // namespace

// Nothing at all for a count outside the eight slots, which the input paths
// never pass on.
void writeSeriesImpedanceSection(const ReportContext& context) {
  const LineData& line = context.line;
  if (line.conductorCount < 1 || line.conductorCount > MaxConductors) return;
  selectComplexRowFormats(context.state, line.conductorCount);
  if (!isFullReport(context)) return;
  context.io.write(ReportUnit,
                   "(///28X,'RESULTADOS DEL CALCULO' //' MATRIZ DE IMPEDANCIA DE LOS CONDUCTORES REALES,',"
                   " ' PARA EL TRAMO 1, EN ( ',A7,'):'/)",
                   line.resistanceUnit);
  printComplexMatrix(context.io, context.state, context.record.seriesImpedance.Zabcvw, line.conductorCount);
}

// The sign passes run for every source, so the sign state is the same
// whatever is printed; the per-unit values take the sign texts of Z012.
void writeSequenceImpedanceSections(const ReportContext& context) {
  rio::Io& io = context.io;
  const LineData& line = context.line;
  const SequenceImpedanceValues& values = context.record.sequenceImpedances;
  signPass(context.state, values.ZabcTotal);
  if (isFullReport(context)) {
    io.write(ReportUnit, "(//' MATRIZ DE IMPEDANCIA REDUCIDA', ' DE LOS CONDUCTORES DE FASE, EN (Ohm):'/)");
    printComplex3(io, context.state, Complex3Kind::ZabcTotal, values.ZabcTotal);
  }
  io.write(ReportUnit, "( //' MATRIZ DE IMPEDANCIAS DE SECUENCIA, EN (Ohm):'/)");
  signPass(context.state, values.Z012);
  printComplex3(io, context.state, Complex3Kind::Z012, values.Z012);
  io.write(ReportUnit, "(//'IMPEDANCIAS DE SECUENCIA POR UNIDAD (BASES: ',F5.1 ' MVA Y ',F6.2,' kV):'/)", line.baseMva,
           line.nominalVoltage);
  printComplex3(io, context.state, Complex3Kind::Z012PerUnit, values.Z012PerUnit, line.baseImpedance);
  selectRealRowFormats(context.state, line.conductorCount);
}

void writeCapacitanceSections(const ReportContext& context) {
  rio::Io& io = context.io;
  const CapacitanceValues& values = context.record.capacitances;
  const UnitSystemConstants& units = context.record.units;
  const bool full = isFullReport(context);
  const int n = matrixOrder(context.line);
  if (full) {
    io.write(ReportUnit,
             "(//'MATRIZ DE LOS COEFICIENTES DE MAXWELL', ' DE LOS CONDUCTORES REALES, EN EL TRAMO1, EN "
             "(',A8,'):'/)",
             units.potentialUnitLabel);
    printRealMatrix(io, context.state, values.Pabcvw, n, RealLabel::P);
  }
  selectCapacitanceLabelledRow(context.state, n);
  if (full) {
    io.write(ReportUnit, "(//'MATRIZ DE LAS CAPACITANCIAS DE LOS', ' CONDUCTORES REALES, EN EL TRAMO1, EN (',A8,'):'/)",
             units.capacitanceUnitLabel);
    printRealMatrix(io, context.state, values.Cabcvw, n, RealLabel::C);
    io.write(ReportUnit, "(/'MATRIZ DE CAPACITANCIA REDUCIDA DE LOS', ' CONDUCTORES DE FASE, EN (',A8,'):'/)",
             units.capacitanceUnitLabel);
    printReal3(io, values.Cabc, Real3Kind::Cabc);
    io.write(ReportUnit, "( //'MATRIZ DE CAPACITANCIA TOTAL, EN (uF):'/)");
    printReal3(io, values.CabcTotal, Real3Kind::Cabc);
    io.write(ReportUnit, "( //'MATRIZ DE CAPACITANCIAS DE SECUENCIA, EN (uF):'/)");
    printReal3(io, values.C012, Real3Kind::C012);
    io.write(ReportUnit, "(//'MATRIZ DE SUCEPTANCIAS, EN (uS):'/)");
    printReal3(io, values.Babc, Real3Kind::Babc);
  }
  io.write(ReportUnit, "( //'MATRIZ DE SUCEPTANCIAS DE SECUENCIA,' ' EN (uS):'/)");
  printReal3(io, values.B012, Real3Kind::B012);
  io.write(ReportUnit, "(//'SUCEPTANCIAS DE SECUENCIA POR UNIDAD (BASES: ',F5.1 ' MVA Y ',F6.2,' kV):'/)",
           context.line.baseMva, context.line.nominalVoltage);
  printReal3(io, values.B012PerUnit, Real3Kind::B012);
}

void writeLineConstantSections(const ReportContext& context) {
  rio::Io& io = context.io;
  const LineConstantValues& values = context.record.lineConstants;
  writePropagationConstants(io, values);
  writeCharacteristicImpedances(io, values);
  writeGeneralizedConstants(io, values);
  io.write(ReportUnit, "( //'POTENCIA NATURAL ... ... ... ... ... = ',F9.2,' (MW)')", values.naturalPower);
  writeImpulseWaves(io, values, matrixOrder(context.line));
}

void writeResults(const ReportContext& context) {
  writeSeriesImpedanceSection(context);
  writeSequenceImpedanceSections(context);
  writeCapacitanceSections(context);
  if (isFullReport(context)) writeLineConstantSections(context);
}

void writeDataCards(rio::Io& io, const CalculationRecord& record, const CatalogueSelection& selection,
                    const rio::FixedText<34>& cardFileName) {
  const SequenceImpedanceValues& z = record.sequenceImpedances;
  const DataCardValues& cards = record.dataCards;
  io.open(CardUnit, cardFileName.view());
  io.write(CardUnit,
           "(//' PARA EL PROGRAMA DE FLUJOS DEL E.P.R.I.:' /'L  QMR',A8,A4,1X,A8,A4,2X,I4,1X,F6.4,F6.4,6X,F6.4)",
           selection.startBusName, cards.voltageCode, selection.endBusName, cards.voltageCode,
           maximumCurrentOf(selection.phaseConductorCode), z.r1PerUnit, z.x1PerUnit, cards.halfB1PerUnit);
  io.write(CardUnit, "(//' PARA EL PROGRAMA DE CORTOCIRCUITO:' /A8,A4,1X,A8,A4,7X,8(F6.4)/)", selection.startBusName,
           cards.voltageCode, selection.endBusName, cards.voltageCode, z.r1PerUnit, z.x1PerUnit, cards.halfB1PerUnit,
           cards.halfB1PerUnit, z.r0PerUnit, z.x0PerUnit, cards.halfB0PerUnit, cards.halfB0PerUnit);
  io.close(CardUnit);
}

}  // namespace torvela::report
