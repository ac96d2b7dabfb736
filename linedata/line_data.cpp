#include "linedata/line_data.h"

#include <string_view>

namespace torvela {

using namespace std::string_view_literals;

// English system: diameters and spacings in inches, GMR, positions and sags
// in feet, lengths in miles.
const UnitLabels EnglishUnits{
    .resistanceUnit = "Ohm/mi "sv,
    .lengthUnitLabel = "milla"sv,
    .diameterUnitLabel = "plg."sv,
    .gmrUnitLabel = " pie"sv,
    .positionUnitLabel = "pie"sv,
    .spacingUnitLabel = "plg"sv,
    .inputDivisor = 12.0f,
    .english = true,
};

// Metric system: diameters and GMR in millimetres, positions, sags and
// spacings in metres, lengths in kilometres.
const UnitLabels MetricUnits{
    .resistanceUnit = "Ohm/km "sv,
    .lengthUnitLabel = " km  "sv,
    .diameterUnitLabel = " mm "sv,
    .gmrUnitLabel = " mm "sv,
    .positionUnitLabel = " m "sv,
    .spacingUnitLabel = " m "sv,
    .inputDivisor = 1000.0f,
    .english = false,
};

const UnitLabels* unitLabelsFor(const rio::FixedText<7>& unitSystemName) {
  if (unitSystemName.view() == "INGLES "sv) return &EnglishUnits;
  if (unitSystemName.view() == "METRICO"sv) return &MetricUnits;
  return nullptr;
}

}  // namespace torvela
