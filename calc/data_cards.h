#pragma once

// The values of the load-flow and short-circuit cards of a line.

#include "calc/calculation_record.h"
#include "linedata/line_data.h"

namespace torvela {

DataCardValues dataCardValues(const LineData& line, const CapacitanceValues& capacitances);

}  // namespace torvela
