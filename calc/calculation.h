#pragma once

// The calculation steps, run by the driver in this order once per line:
// series impedance, sequence impedances, capacitances, then line constants
// (sources 1 and 2) or the data cards (source 3). Each writes its section of
// the report on unit 2; a line from the catalogue gets a shorter report.

#include <cstdint>

#include "calc/calc_results.h"
#include "linedata/line_data.h"
#include "recordio/io.h"
#include "report/report_state.h"

namespace torvela {

struct CalculationContext {
  rio::Io& io;
  const LineData& line;
  InputSource source;
  CalcResults& results;
  report::ReportState& report;
};

void computeSeriesImpedance(CalculationContext& context);
void computeSequenceImpedances(CalculationContext& context);
void computeCapacitances(CalculationContext& context);
void computeLineConstants(CalculationContext& context);

// Writes the load-flow and short-circuit cards to the card file (unit 4).
void writeDataCards(CalculationContext& context, const CatalogueSelection& selection,
                    const rio::FixedText<34>& cardFileName);

}  // namespace torvela
