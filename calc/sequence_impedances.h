#pragma once

// From the series impedances of the real conductors to the sequence
// impedances of the whole line: ground wires eliminated, two circuits
// combined in parallel, the three sections of the transposition weighted,
// the length applied and the symmetrical components formed.

#include "calc/calculation_record.h"
#include "linedata/line_data.h"

namespace torvela {

// Eliminates the ground wires and, with six phase conductors, combines the
// two circuits in parallel: the leading 3x3 block of w then holds the phase
// impedances per unit length.
void reduceToPhases(ComplexMatrix8& w, const LineData& line);

// Two circuits in parallel, conductors 1-3 and 4-6 phase by phase:
// Z11 - (Z12 - Z11) * S^-1 * (Z21 - Z11), S = Z11 - Z12 - Z21 + Z22, into the
// leading 3x3 block of w.
void combineTwoCircuits(ComplexMatrix8& w);

// ZabcTotal = L * (F1 * Z + F2 * R Z R' + F3 * R' Z R), Z the leading 3x3
// block of w, for the line length L and the transposition factors F.
ComplexMatrix3 transposedPhaseImpedances(const ComplexMatrix8& w, const LineData& line);

// Z012 = A^-1 * ZabcTotal * A.
ComplexMatrix3 sequenceImpedances(const ComplexMatrix3& zabcTotal);

// Every value of this step from the series impedances of the line.
SequenceImpedanceValues sequenceImpedanceValues(const ComplexMatrix8& zabcvw, const LineData& line);

}  // namespace torvela
