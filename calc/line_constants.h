#pragma once

// Propagation and line constants of the whole line: the propagation
// constant and characteristic impedance of each sequence, the generalized
// constants A, B, C of the positive sequence, the natural power, and the
// surge impedance and travel time of every real conductor.

#include "calc/calculation_record.h"
#include "linedata/line_data.h"

namespace torvela {

LineConstantValues lineConstantValues(const LineData& line, const UnitSystemConstants& units,
                                      const ComplexMatrix3& Z012, const ComplexMatrix3& C012);

}  // namespace torvela
