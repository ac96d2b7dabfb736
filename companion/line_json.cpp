#include "companion/line_json.h"

#include <nlohmann/json.hpp>

#include "companion/line_units.h"
#include "recordio/cp437.h"

namespace torvela::datos {
namespace {

// Numbers are stored as float, so that they print as the shortest decimal of the float.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

Json quantity(Json value, std::string_view unit) { return Json{{"value", std::move(value)}, {"unit", unit}}; }

Json complexNumber(Complex z) { return Json{{"re", z.re}, {"im", z.im}}; }

template <class Matrix, class Element>
Json rows(const Matrix& matrix, int order, Element element) {
  Json result = Json::array();
  for (int i = 1; i <= order; ++i) {
    Json row = Json::array();
    for (int j = 1; j <= order; ++j) row.push_back(element(matrix(i, j)));
    result.push_back(std::move(row));
  }
  return result;
}

Json complexRows(const ComplexMatrix3& matrix) { return rows(matrix, 3, complexNumber); }
Json realPartRows(const ComplexMatrix3& matrix) { return rows(matrix, 3, [](Complex z) { return Json(z.re); }); }
Json realRows(const RealMatrix3& matrix) { return rows(matrix, 3, [](float v) { return Json(v); }); }

template <class Array, class Element>
Json list(const Array& values, Element element) {
  Json result = Json::array();
  for (const auto& value : values) result.push_back(element(value));
  return result;
}

std::string utf8Text(std::string_view cp437) {
  while (!cp437.empty() && cp437.back() == ' ') cp437.remove_suffix(1);
  return rio::toUtf8(cp437);
}

Json conductorJson(const LineData& line, const LineUnits& units, int slot) {
  const ConductorRecord& c = line.slotConductors[slot - 1];
  const SlotRole role = slotRole(line, slot);
  Json conductor{{"slot", slot}, {"phaseCode", c.phaseCode}};
  if (role.groundWire) {
    conductor["kind"] = "groundWire";
  } else {
    conductor["kind"] = "phase";
    conductor["phase"] = std::string(1, role.phase);
    conductor["circuit"] = role.circuit;
  }
  conductor["label"] = role.label;
  conductor["resistance"] = quantity(c.resistance, units.resistance);
  conductor["outerDiameter"] = quantity(c.outerDiameter, units.diameter);
  conductor["gmr"] = quantity(c.gmr, units.gmr);
  conductor["x"] = quantity(c.x, units.position);
  conductor["y"] = quantity(c.y, units.position);
  conductor["sag"] = quantity(c.sag, units.position);
  conductor["subconductors"] = c.subconductors;
  conductor["spacing"] = quantity(c.spacing, units.spacing);
  conductor["height"] = quantity(line.slotHeight[slot - 1], units.position);
  conductor["bundleResistance"] = quantity(line.resistance[slot - 1], units.resistance);
  conductor["equivalentGmr"] = quantity(line.inductanceDistances(slot, slot), units.position);
  conductor["equivalentRadius"] = quantity(line.capacitanceDistances(slot, slot), units.position);
  return conductor;
}

Json lineDataJson(const LineData& line, const LineUnits& units) {
  Json conductors = Json::array();
  for (int slot = 1; slot <= line.conductorCount; ++slot) conductors.push_back(conductorJson(line, units, slot));
  return Json{
      {"caseTexts", Json::array({utf8Text(line.caseTexts[0].view()), utf8Text(line.caseTexts[1].view())})},
      {"unitSystem", utf8Text(line.unitSystemName.view())},
      {"conductorCount", line.conductorCount},
      {"phaseConductorCount", line.phaseConductorCount},
      {"groundWireCount", line.groundWireCount},
      {"conductors", std::move(conductors)},
      {"lineLength", quantity(line.lineLength, units.length)},
      {"transpositionFactors", quantity(list(line.transpositionFactors, [](float v) { return Json(v); }), "1")},
      {"frequency", quantity(line.frequency, "Hz")},
      {"nominalVoltage", quantity(line.nominalVoltage, "kV")},
      {"baseMva", quantity(line.baseMva, "MVA")},
      {"baseImpedance", quantity(line.baseImpedance, "Ohm")},
      {"earthResistivity", quantity(line.earthResistivity, "Ohm.m")},
  };
}

Json resultsJson(const CalcResults& results) {
  return Json{
      {"Z012", quantity(complexRows(results.Z012), "Ohm")},
      {"CabcTotal", quantity(realPartRows(results.CabcTotal), "uF")},
      {"C012", quantity(realPartRows(results.C012), "uF")},
      {"Babc", quantity(realRows(results.Babc), "uS")},
      {"B012", quantity(realRows(results.B012), "uS")},
      {"B012PerUnit", quantity(realRows(results.B012PerUnit), "pu")},
      {"propagationConstants", quantity(list(results.propagationConstants, complexNumber), "1")},
      {"characteristicImpedances", quantity(list(results.characteristicImpedances, complexNumber), "Ohm")},
      {"naturalPower", quantity(results.naturalPower, "MW")},
  };
}

}  // namespace

std::string lineJson(const LineData& line, const CalcResults& results, std::string_view sourceName) {
  const LineUnits& units = lineUnits(line);
  const Json document{
      {"layout", "torvela-datos"},
      {"layoutVersion", JsonLayoutVersion},
      {"source", std::string(sourceName)},
      {"line", lineDataJson(line, units)},
      {"results", resultsJson(results)},
  };
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace torvela::datos
