#pragma once

// The result sections of the report (unit 2) and the data cards (unit 4),
// written from the calculation record of a line. A line from the catalogue
// gets the shortened report: no title, no matrices of the real conductors,
// no phase matrices, no sequence capacitances and no line constants; the
// sign passes and row formats run all the same.

#include "calc/calculation_record.h"
#include "linedata/line_data.h"
#include "recordio/fixed_text.h"
#include "recordio/io.h"
#include "report/report_state.h"

namespace torvela::report {

struct ReportContext {
  rio::Io& io;
  ReportState& state;
  const LineData& line;
  InputSource source;
  const CalculationRecord& record;
};

// The series impedances of the real conductors under the results title.
void writeSeriesImpedanceSection(const ReportContext& context);
// The phase, sequence and per-unit sequence impedances.
void writeSequenceImpedanceSections(const ReportContext& context);
// Potential coefficients, capacitances and susceptances.
void writeCapacitanceSections(const ReportContext& context);
// Propagation constants, characteristic impedances, A, B, C, the natural
// power and the impulse-wave values of every real conductor.
void writeLineConstantSections(const ReportContext& context);

// Every result section of the line in order; the line constants for
// sources 1 and 2 only.
void writeResults(const ReportContext& context);

// The load-flow and the short-circuit card, written to the card file on
// unit 4, which is opened and closed here.
void writeDataCards(rio::Io& io, const CalculationRecord& record, const CatalogueSelection& selection,
                    const rio::FixedText<34>& cardFileName);

}  // namespace torvela::report
