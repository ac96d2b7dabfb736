#include "linedata/input_steps.h"

namespace torvela {

namespace {

bool isNo(const rio::FixedText<1>& answer) { return answer == "N" || answer == "n"; }

}  // namespace

void writeCaseHeading(rio::Io& io) { io.write(ReportUnit, "(78('-')/ 'CASO:')"); }

void writeCaseRule(rio::Io& io) { io.write(ReportUnit, "(78('-'))"); }

void echoUnitSystem(rio::Io& io, const LineData& line) {
  io.write(ReportUnit, "(/'SISTEMA DE UNIDADES: ',A7)", line.unitSystemName);
}

void writeConductorHeading(rio::Io& io, rio::Format format, const LineData& line) {
  const UnitLabels& units = unitLabels(line.unitSystem);
  io.write(ReportUnit, format, units.resistanceUnit, units.diameterUnitLabel, units.gmrUnitLabel,
           units.positionUnitLabel, units.positionUnitLabel, units.positionUnitLabel, units.spacingUnitLabel);
}

void echoConductor(rio::Io& io, rio::Format format, const ConductorRecord& c) {
  io.write(ReportUnit, format, c.phaseCode, c.resistance, c.outerDiameter, c.gmr, c.x, c.y, c.sag, c.subconductors,
           c.spacing);
}

void echoLineData(rio::Io& io, rio::Format lineDataThenResistivity, BaseMvaEcho baseMva, const LineData& line) {
  const auto& lengthUnit = unitLabels(line.unitSystem).lengthUnitLabel;
  const auto& factors = line.transpositionFactors;
  if (baseMva == BaseMvaEcho::Shown) {
    io.write(ReportUnit, lineDataThenResistivity, lengthUnit, line.nominalVoltage, line.lineLength, factors[0],
             factors[1], factors[2], line.frequency, line.baseMva, line.earthResistivity);
  } else {
    io.write(ReportUnit, lineDataThenResistivity, lengthUnit, line.nominalVoltage, line.lineLength, factors[0],
             factors[1], factors[2], line.frequency, line.earthResistivity);
  }
}

void reportCountError(rio::Io& io) { reportDataError(io, "ERROR DATOS CANTIDAD DE CONDUCTORES"); }

void askTransposition(rio::Io& io, LineData& line, rio::Format question, rio::Format factorsQuestion) {
  auto& factors = line.transpositionFactors;
  io.write(ConsoleOut, question);
  rio::FixedText<1> answer;
  io.read(ConsoleIn, "(A1)", answer);
  if (isNo(answer)) {
    io.write(ConsoleOut, factorsQuestion);
    io.readFree(ConsoleIn, factors[0], factors[1], factors[2]);
  }
  applyTranspositionDefault(io, line);
}

}  // namespace torvela
