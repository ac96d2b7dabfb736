#pragma once

// The units-system constants and the series impedances of the real
// conductors with the earth-return terms of Carson's simplified formulas.

#include "calc/calculation_record.h"
#include "linedata/line_data.h"

namespace torvela {

// Sets the units-system constants from the line's units system and frequency.
void selectUnitSystem(const LineData& line, UnitSystemConstants& units);

// Zabcvw of the conductorCount real conductors (Ohm per length), from the
// constants already selected; nothing for a count outside 1..8.
SeriesImpedanceValues seriesImpedances(const LineData& line, const UnitSystemConstants& units);

}  // namespace torvela
