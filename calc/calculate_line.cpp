// The whole calculation of one line, step by step into its record.

#include "calc/calculation_record.h"

#include <new>
#include <type_traits>

#include "calc/capacitances.h"
#include "calc/data_cards.h"
#include "calc/line_constants.h"
#include "calc/sequence_impedances.h"
#include "calc/series_impedance.h"

namespace torvela {
namespace {

// Replaces a step's values in the record by those the step returns, formed
// in place: a returned value that initializes an object is built straight
// into it, where an assignment would build it aside and copy it over. The
// values are trivial and none of them is read by the step that replaces it.
template <class Values, class Step>
void replaceInPlace(Values& values, Step step) {
  static_assert(std::is_trivially_copyable_v<Values> && std::is_trivially_destructible_v<Values>);
  ::new (static_cast<void*>(&values)) Values(step());
}

}  // namespace

void calculateLine(const LineData& line, CalculationRecord& record) {
  selectUnitSystem(line, record.units);
  replaceInPlace(record.seriesImpedance, [&] { return seriesImpedances(line, record.units); });
  replaceInPlace(record.sequenceImpedances,
                 [&] { return sequenceImpedanceValues(record.seriesImpedance.Zabcvw, line); });
  replaceInPlace(record.capacitances, [&] { return capacitanceValues(line, record.units); });
  replaceInPlace(record.lineConstants, [&] {
    return lineConstantValues(line, record.units, record.sequenceImpedances.Z012, record.capacitances.C012);
  });
  record.dataCards = dataCardValues(line, record.capacitances);
}

}  // namespace torvela
