#include "linedata/line_data.h"

#include <string_view>

namespace torvela {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view EnglishName = "INGLES "sv;
constexpr std::string_view MetricName = "METRICO"sv;

// English system: diameters and spacings in inches, GMR, positions and sags
// in feet, lengths in miles.
constexpr UnitLabels EnglishUnits{
    .resistanceUnit = "Ohm/mi "sv,
    .lengthUnitLabel = "milla"sv,
    .diameterUnitLabel = "plg."sv,
    .gmrUnitLabel = " pie"sv,
    .positionUnitLabel = "pie"sv,
    .spacingUnitLabel = "plg"sv,
    .inputDivisor = 12.0f,
};

// Metric system: diameters and GMR in millimetres, positions, sags and
// spacings in metres, lengths in kilometres.
constexpr UnitLabels MetricUnits{
    .resistanceUnit = "Ohm/km "sv,
    .lengthUnitLabel = " km  "sv,
    .diameterUnitLabel = " mm "sv,
    .gmrUnitLabel = " mm "sv,
    .positionUnitLabel = " m "sv,
    .spacingUnitLabel = " m "sv,
    .inputDivisor = 1000.0f,
};

}  // namespace

const UnitLabels& unitLabels(UnitSystem system) { return system == UnitSystem::English ? EnglishUnits : MetricUnits; }

std::optional<UnitSystem> unitSystemNamed(const rio::FixedText<7>& name) {
  if (name.view() == EnglishName) return UnitSystem::English;
  if (name.view() == MetricName) return UnitSystem::Metric;
  return std::nullopt;
}

void setUnitSystem(LineData& line, UnitSystem system) {
  line.unitSystem = system;
  line.unitSystemName.assign(system == UnitSystem::English ? EnglishName : MetricName);
  line.resistanceUnit = unitLabels(system).resistanceUnit;
}

}  // namespace torvela
