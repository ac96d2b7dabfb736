#pragma once

// The report echo of the input data and the dialogue questions that the input
// paths share. Their layouts differ from path to path, so each path passes
// its own formats.

#include <cstddef>
#include <cstdint>

#include "linedata/geometry.h"
#include "linedata/line_data.h"
#include "recordio/io.h"
#include "recordio/unit_numbers.h"
#include "report/joined_format.h"

namespace torvela {

// The rule and the title above the two case texts.
void writeCaseHeading(rio::Io& io);

// The rule below the two case texts.
void writeCaseRule(rio::Io& io);

// Reads one case text from `unit` and writes it to the report as soon as it
// has been read, both under `format`; returns the text.
template <std::size_t N>
rio::FixedText<N> copyCaseText(rio::Io& io, int unit, rio::Format format) {
  rio::FixedText<N> text;
  io.read(unit, format, text);
  io.write(ReportUnit, format, text);
  return text;
}

// "SISTEMA DE UNIDADES:" with the line's units system name.
void echoUnitSystem(rio::Io& io, const LineData& line);

// The heading of the conductor table, with the unit labels of the line's
// units system in the order resistance, diameter, GMR, three positions,
// spacing.
void writeConductorHeading(rio::Io& io, rio::Format format, const LineData& line);

// One conductor of the table with code, R, D, g, x, y, f, n and s.
void echoConductor(rio::Io& io, rio::Format format, const ConductorRecord& conductor);

// How one path shows the line data and the earth resistivity: the format
// of the line data joined with that of the resistivity, one statement for both.
struct LineDataEcho {
  rio::Format lineDataThenResistivity;  // length unit, voltage, length, F1, F2, F3, frequency[, baseMva], resistivity
  bool showsBaseMva;
};
using LineDataEchoText = report::JoinedText<400>;

void echoLineData(rio::Io& io, const LineDataEcho& echo, const LineData& line);

// Asks one real on the console under a prompt that shows its unit; an answer
// without a value keeps `value`.
template <std::size_t N>
void askValue(rio::Io& io, rio::Format prompt, const rio::FixedText<N>& unitLabel, float& value) {
  io.write(ConsoleOut, prompt, unitLabel);
  io.readFree(ConsoleIn, value);
}

// The count questions of the two dialogues.
inline constexpr rio::Format PhaseCountQuestion = "(/' INGRESE CANTIDAD DE CONDUCTORES DE FASE: '$)";
inline constexpr rio::Format GroundWireCountQuestion = "(' INGRESE CANTIDAD DE CONDUCTORES DE GUARDA: '$)";

// Asks a count on the console; an answer without a value keeps `count`.
void askCount(rio::Io& io, rio::Format question, int32_t& count);

// A count that the dialogue cannot use: the message, then it asks again.
void reportCountError(rio::Io& io);

// The prompts of one dialogue for the line data.
struct LineQuestions {
  rio::Format heading;
  rio::Format length;  // with the length unit
  rio::Format transposed;
  rio::Format factors;
  rio::Format frequency;
  rio::Format voltage;
  rio::Format resistivity;
};

// Length, transposition, frequency, voltage and resistivity, with the
// defaults of the dialogues. Only an answer "N" or "n" to the transposition
// question asks for the factors; any other answer keeps them as they are.
void askLineValues(rio::Io& io, LineData& line, const LineQuestions& questions);

}  // namespace torvela
