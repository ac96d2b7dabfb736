#include "linedata/input_steps.h"

namespace torvela {

namespace {

bool isNo(const rio::FixedText<1>& answer) { return answer == "N" || answer == "n"; }

void askTransposition(rio::Io& io, LineData& line, const LineQuestions& questions) {
  auto& factors = line.transpositionFactors;
  io.write(ConsoleOut, questions.transposed);
  rio::FixedText<1> answer;
  io.read(ConsoleIn, "(A1)", answer);
  if (isNo(answer)) {
    io.write(ConsoleOut, questions.factors);
    io.readFree(ConsoleIn, factors[0], factors[1], factors[2]);
  }
  applyTranspositionDefault(io, line);
}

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

void echoLineData(rio::Io& io, const LineDataEcho& echo, const LineData& line) {
  const auto& lengthUnit = unitLabels(line.unitSystem).lengthUnitLabel;
  const auto& factors = line.transpositionFactors;
  if (echo.showsBaseMva) {
    io.write(ReportUnit, echo.lineDataThenResistivity, lengthUnit, line.nominalVoltage, line.lineLength, factors[0],
             factors[1], factors[2], line.frequency, line.baseMva, line.earthResistivity);
  } else {
    io.write(ReportUnit, echo.lineDataThenResistivity, lengthUnit, line.nominalVoltage, line.lineLength, factors[0],
             factors[1], factors[2], line.frequency, line.earthResistivity);
  }
}

void askCount(rio::Io& io, rio::Format question, int32_t& count) {
  io.write(ConsoleOut, question);
  io.readFree(ConsoleIn, count);
}

void reportCountError(rio::Io& io) { reportDataError(io, "ERROR DATOS CANTIDAD DE CONDUCTORES"); }

void askLineValues(rio::Io& io, LineData& line, const LineQuestions& questions) {
  io.write(ConsoleOut, questions.heading);
  askValue(io, questions.length, unitLabels(line.unitSystem).lengthUnitLabel, line.lineLength);
  askTransposition(io, line, questions);
  io.write(ConsoleOut, questions.frequency);
  io.readFree(ConsoleIn, line.frequency);
  io.write(ConsoleOut, questions.voltage);
  io.readFree(ConsoleIn, line.nominalVoltage);
  io.write(ConsoleOut, questions.resistivity);
  io.readFree(ConsoleIn, line.earthResistivity);
  applyDialogueDefaults(line);
}

}  // namespace torvela
