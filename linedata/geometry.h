#pragma once

// What the three input paths share: conductor placement, the zero rule,
// the geometry step, the distance step with its position check, defaults.

#include <cstdint>

#include "linedata/line_data.h"
#include "recordio/io.h"

namespace torvela {

// One real conductor as an input path reads it, in the input units.
struct ConductorRecord {
  int32_t phaseCode = 0;
  float resistance = 0.0f;
  float outerDiameter = 0.0f;
  float gmr = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  float sag = 0.0f;
  int32_t subconductors = 0;
  float spacing = 0.0f;
};

// Values of "the conductor before" for the first conductor of a case.
ConductorRecord firstPreviousConductor();

// Zero fields take the previous conductor's values: D, g, R, f, n; the
// spacing only when it is zero and n > 1.
void applyZeroRule(ConductorRecord& conductor, const ConductorRecord& previous);

// Geometry step for one conductor placed in `slot` (1-based): resistance,
// the three diagonals, x and height; "ERROR DATOS PROPIOS CONDUCTORES" on a
// zero equivalent GMR or radius.
void applyGeometryStep(rio::Io& io, LineData& line, const UnitLabels& units, const ConductorRecord& conductor,
                       int slot);

// Distance step over slots 1..conductorCount with the position check, which
// sets dataErrorFlag to 999 on every zero distance.
void applyDistanceStep(rio::Io& io, LineData& line);

// baseImpedance = nominalVoltage^2 / baseMva, one expression rounded once.
void computeBaseImpedance(LineData& line);

}  // namespace torvela
