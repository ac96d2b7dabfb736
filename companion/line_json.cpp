#include "companion/line_json.h"

#include <algorithm>

#include "companion/json_writer.h"
#include "companion/line_units.h"
#include "companion/per_length.h"
#include "recordio/cp437.h"

namespace torvela::datos {
namespace {

// Room for the document of a line of eight conductors, so that it is written
// without growing its buffer.
constexpr std::size_t JsonSizeHint = 48 * 1024;

// {"value": ..., "unit": ...} with the value written by `writeValue`.
template <class WriteValue>
void quantity(JsonWriter& w, std::string_view name, std::string_view unit, WriteValue writeValue) {
  w.key(name).beginObject();
  w.key("value");
  writeValue();
  w.key("unit").plainText(unit);
  w.endObject();
}

using Number = JsonWriter::NumberMember;

void scalar(JsonWriter& w, std::string_view name, float value, std::string_view unit) {
  w.key(name).flatObject(Number{"value", value}, JsonWriter::TextMember{"unit", unit});
}

void complexNumber(JsonWriter& w, Complex z) { w.flatObject(Number{"re", z.re}, Number{"im", z.im}); }

template <class Matrix, class Element>
void rows(JsonWriter& w, const Matrix& matrix, int order, Element element) {
  w.beginArray();
  for (int i = 1; i <= order; ++i) {
    w.beginArray();
    for (int j = 1; j <= order; ++j) element(matrix(i, j));
    w.endArray();
  }
  w.endArray();
}

template <int LD>
void complexRows(JsonWriter& w, std::string_view name, const ColumnMatrix<Complex, LD>& matrix, int order,
                 std::string_view unit) {
  quantity(w, name, unit, [&] { rows(w, matrix, order, [&](Complex z) { complexNumber(w, z); }); });
}

// Rows of numbers, value(i, j) in row i and column j, from 1 to `order`.
template <class Value>
void numberRows(JsonWriter& w, int order, Value value) {
  w.beginArray();
  for (int i = 1; i <= order; ++i) w.numberArray(order, [&](int k) { return value(i, k + 1); });
  w.endArray();
}

template <int LD>
void realRows(JsonWriter& w, std::string_view name, const ColumnMatrix<float, LD>& matrix, int order,
              std::string_view unit) {
  quantity(w, name, unit, [&] { numberRows(w, order, [&](int i, int j) { return matrix(i, j); }); });
}

// The capacitance matrices of the phases are printed by their real parts.
void realPartRows(JsonWriter& w, std::string_view name, const ComplexMatrix3& matrix, std::string_view unit) {
  quantity(w, name, unit, [&] { numberRows(w, 3, [&](int i, int j) { return matrix(i, j).re; }); });
}

void polarNumber(JsonWriter& w, const PolarComplex& z) {
  w.flatObject(Number{"re", z.value.re}, Number{"im", z.value.im}, Number{"modulus", z.modulus},
               Number{"degrees", z.degrees});
}

template <std::size_t N>
std::string utf8Text(const rio::FixedText<N>& cp437) {
  return rio::toUtf8(cp437.trimmed());
}

void conductorJson(JsonWriter& w, const LineData& line, const LineUnits& units, int slot) {
  const ConductorRecord& c = line.slotConductors[slot - 1];
  const SlotRole role = slotRole(line, slot);
  w.beginObject();
  w.key("slot").integer(slot);
  w.key("phaseCode").integer(c.phaseCode);
  if (role.groundWire) {
    w.key("kind").plainText("groundWire");
  } else {
    w.key("kind").plainText("phase");
    w.key("phase").plainText(std::string_view(&role.phase, 1));
    w.key("circuit").integer(role.circuit);
  }
  w.key("label").plainText(role.label);
  scalar(w, "resistance", c.resistance, units.resistance);
  scalar(w, "outerDiameter", c.outerDiameter, units.diameter);
  scalar(w, "gmr", c.gmr, units.gmr);
  scalar(w, "x", c.x, units.position);
  scalar(w, "y", c.y, units.position);
  scalar(w, "sag", c.sag, units.position);
  w.key("subconductors").integer(c.subconductors);
  scalar(w, "spacing", c.spacing, units.spacing);
  scalar(w, "height", line.slotHeight[slot - 1], units.position);
  scalar(w, "bundleResistance", line.resistance[slot - 1], units.resistance);
  scalar(w, "equivalentGmr", line.inductanceDistances(slot, slot), units.position);
  scalar(w, "equivalentRadius", line.capacitanceDistances(slot, slot), units.position);
  w.key("recordOrder").integer(line.slotRecordOrder[slot - 1]);
  w.endObject();
}

void lineDataJson(JsonWriter& w, const LineData& line, const LineUnits& units) {
  w.key("line").beginObject();
  w.key("caseTexts").beginArray();
  for (const auto& text : line.caseTexts) w.text(utf8Text(text));
  w.endArray();
  w.key("unitSystem").text(utf8Text(line.unitSystemName));
  w.key("conductorCount").integer(line.conductorCount);
  w.key("phaseConductorCount").integer(line.phaseConductorCount);
  w.key("groundWireCount").integer(line.groundWireCount);
  w.key("conductors").beginArray();
  for (int slot = 1; slot <= std::min(line.conductorCount, MaxConductors); ++slot) conductorJson(w, line, units, slot);
  w.endArray();
  scalar(w, "lineLength", line.lineLength, units.length);
  quantity(w, "transpositionFactors", "1", [&] {
    w.numberArray(static_cast<int>(std::size(line.transpositionFactors)),
                  [&](int k) { return line.transpositionFactors[static_cast<std::size_t>(k)]; });
  });
  scalar(w, "frequency", line.frequency, "Hz");
  scalar(w, "nominalVoltage", line.nominalVoltage, "kV");
  scalar(w, "baseMva", line.baseMva, "MVA");
  scalar(w, "baseImpedance", line.baseImpedance, "Ohm");
  scalar(w, "earthResistivity", line.earthResistivity, "Ohm.m");
  w.endObject();
}

void constantsJson(JsonWriter& w, const UnitSystemConstants& k, const LineUnits& units) {
  w.key("constants").beginObject();
  scalar(w, "ResistanceFactor", k.ResistanceFactor, units.resistance);
  scalar(w, "ReactanceFactor", k.ReactanceFactor, units.resistance);
  scalar(w, "EarthReturnDepth", k.EarthReturnDepth, units.position);
  scalar(w, "PotentialFactor", k.PotentialFactor, units.potentialCoefficient);
  scalar(w, "AngularFrequency", k.AngularFrequency, "rad/s");
  w.endObject();
}

void sequenceImpedancesJson(JsonWriter& w, const SequenceImpedanceValues& z) {
  w.key("sequenceImpedances").beginObject();
  complexRows(w, "ZabcTotal", z.ZabcTotal, 3, "Ohm");
  complexRows(w, "Z012", z.Z012, 3, "Ohm");
  complexRows(w, "Z012PerUnit", z.Z012PerUnit, 3, "pu");
  scalar(w, "r0PerUnit", z.r0PerUnit, "pu");
  scalar(w, "x0PerUnit", z.x0PerUnit, "pu");
  scalar(w, "r1PerUnit", z.r1PerUnit, "pu");
  scalar(w, "x1PerUnit", z.x1PerUnit, "pu");
  w.endObject();
}

void capacitancesJson(JsonWriter& w, const CapacitanceValues& c, const LineUnits& units, int order) {
  w.key("capacitances").beginObject();
  realRows(w, "Pabcvw", c.Pabcvw, order, units.potentialCoefficient);
  realRows(w, "Cabcvw", c.Cabcvw, order, units.capacitancePerLength);
  realPartRows(w, "Cabc", c.Cabc, units.capacitancePerLength);
  realPartRows(w, "CabcTotal", c.CabcTotal, "uF");
  realPartRows(w, "C012", c.C012, "uF");
  realRows(w, "Babc", c.Babc, 3, "uS");
  realRows(w, "B012", c.B012, 3, "uS");
  scalar(w, "admittanceBase", c.admittanceBase, "uS");
  realRows(w, "B012PerUnit", c.B012PerUnit, 3, "pu");
  w.endObject();
}

void polarList(JsonWriter& w, std::string_view name, const std::array<PolarComplex, 3>& values, std::string_view unit) {
  quantity(w, name, unit, [&] {
    w.beginArray();
    for (const PolarComplex& z : values) polarNumber(w, z);
    w.endArray();
  });
}

void polar(JsonWriter& w, std::string_view name, const PolarComplex& z, std::string_view unit) {
  quantity(w, name, unit, [&] { polarNumber(w, z); });
}

void lineConstantsJson(JsonWriter& w, const LineConstantValues& k, int conductorCount) {
  w.key("lineConstants").beginObject();
  polarList(w, "propagationConstants", k.propagationConstants, "1");
  polarList(w, "characteristicImpedances", k.characteristicImpedances, "Ohm");
  polar(w, "A", k.A, "1");
  polar(w, "B", k.B, "Ohm");
  polar(w, "C", k.C, "S");
  scalar(w, "naturalPower", k.naturalPower, "MW");
  w.key("impulseWaves").beginArray();
  for (int slot = 1; slot <= conductorCount; ++slot) {
    const ImpulseWave& wave = k.impulseWaves[slot - 1];
    w.beginObject();
    w.key("slot").integer(slot);
    scalar(w, "surgeImpedance", wave.surgeImpedance, "Ohm");
    scalar(w, "travelTime", wave.travelTime, "us");
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

// The card values besides the per-unit sequence impedances; the voltage code
// without its blanks.
void dataCardsJson(JsonWriter& w, const DataCardValues& cards) {
  std::string_view code = cards.voltageCode.trimmed();
  while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
  w.key("dataCards").beginObject();
  w.key("voltageCode").text(code);
  scalar(w, "halfB1PerUnit", cards.halfB1PerUnit, "pu");
  scalar(w, "halfB0PerUnit", cards.halfB0PerUnit, "pu");
  w.endObject();
}

void perLengthJson(JsonWriter& w, const SequencePerLength& s, const PhaseMatricesPerLength& p, const LineUnits& units) {
  const struct {
    std::string_view name;
    float value;
    const char* unit;
  } sequence[] = {
      {"r1", s.r1, units.resistance},           {"x1", s.x1, units.resistance},
      {"r0", s.r0, units.resistance},           {"x0", s.x0, units.resistance},
      {"c1", s.c1, units.capacitancePerLength}, {"c0", s.c0, units.capacitancePerLength},
      {"b1", s.b1, units.susceptancePerLength}, {"b0", s.b0, units.susceptancePerLength},
  };
  w.key("perLength").beginObject();
  for (const auto& q : sequence) scalar(w, q.name, q.value, q.unit);
  complexRows(w, "Zphases", p.Zphases, p.phaseConductorOrder, units.resistance);
  realRows(w, "Cphases", p.Cphases, p.phaseConductorOrder, units.capacitancePerLength);
  complexRows(w, "Zabc", p.Zabc, 3, units.resistance);
  realRows(w, "Cabc", p.Cabc, 3, units.capacitancePerLength);
  complexRows(w, "ZabcTransposed", p.ZabcTransposed, 3, units.resistance);
  realRows(w, "CabcTransposed", p.CabcTransposed, 3, units.capacitancePerLength);
  w.endObject();
}

void resultsJson(JsonWriter& w, const LineData& line, const CalculationRecord& record, const LineUnits& units,
                 int conductorCount) {
  w.key("results").beginObject();
  constantsJson(w, record.units, units);
  w.key("seriesImpedance").beginObject();
  complexRows(w, "Zabcvw", record.seriesImpedance.Zabcvw, conductorCount, units.resistance);
  w.endObject();
  sequenceImpedancesJson(w, record.sequenceImpedances);
  capacitancesJson(w, record.capacitances, units, conductorCount);
  lineConstantsJson(w, record.lineConstants, conductorCount);
  dataCardsJson(w, record.dataCards);
  perLengthJson(w, sequencePerLength(line, record), phaseMatricesPerLength(line, record), units);
  w.endObject();
}

void checksJson(JsonWriter& w, const CheckFindings& findings) {
  w.key("checks").beginArray();
  for (const CheckFinding& f : findings) {
    w.beginObject();
    w.key("rule").text(f.rule);
    w.key("severity").plainText(severityName(f.severity));
    w.key("record").integer(f.record);
    if (f.firstColumn > 0) {
      w.key("columns").beginArray();
      w.integer(f.firstColumn);
      w.integer(f.lastColumn);
      w.endArray();
    } else {
      w.key("columns").null();
    }
    w.key("value").text(f.value);
    w.key("message").text(f.message);
    w.endObject();
  }
  w.endArray();
}

}  // namespace

std::string lineJson(const LineData& line, const CalculationRecord* record,
                     const std::vector<std::string>& checkMessages, std::string_view sourceName,
                     const CheckFindings* checks) {
  const LineUnits& units = lineUnits(line);
  const int order = std::min(line.conductorCount, MaxConductors);
  std::string out;
  out.reserve(JsonSizeHint);
  JsonWriter w(out);
  w.beginObject();
  w.key("layout").plainText("torvela-datos");
  w.key("layoutVersion").integer(JsonLayoutVersion);
  w.key("source").text(sourceName);
  lineDataJson(w, line, units);
  w.key("checkMessages").beginArray();
  for (const std::string& message : checkMessages) w.text(message);
  w.endArray();
  if (checks != nullptr) checksJson(w, *checks);
  if (record != nullptr) {
    resultsJson(w, line, *record, units, order);
  } else {
    w.key("results").null();
  }
  w.endObject();
  out += '\n';
  return out;
}

}  // namespace torvela::datos
