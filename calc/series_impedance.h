#pragma once

// The steps of the series impedance calculation, apart from its report.

#include "calc/calc_results.h"
#include "linedata/line_data.h"

namespace torvela {

// Sets the units-system constants from the line's units system and frequency.
void selectUnitSystem(const LineData& line, CalcResults& results);

// Zabcvw of the conductorCount real conductors into the leading block of
// workMatrix (Ohm per km or per mile), from the constants already selected.
void fillSeriesImpedance(const LineData& line, CalcResults& results);

}  // namespace torvela
