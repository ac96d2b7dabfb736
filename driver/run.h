#pragma once

// Everything one run of the program keeps from start to end.

#include <cstdint>

#include "calc/calculation_record.h"
#include "linedata/line_data.h"
#include "recordio/fixed_text.h"
#include "recordio/io.h"
#include "report/report_state.h"

namespace torvela {

using FileName = rio::FixedText<34>;
using BaseName = rio::FixedText<30>;

// The driver's values; they keep their contents from one menu cycle to the next.
struct DriverValues {
  int32_t menuChoice = 0;
  InputSource source = InputSource::File;  // of the last cycle that chose one
  rio::FixedText<80> typedName{};
  BaseName baseName{};
  FileName sourceFileName{};
  FileName reportFileName{};
  FileName cardFileName{};
};

struct Run {
  explicit Run(rio::ConsoleStreams console = {}) : io(console) {}
  rio::Io io;
  DriverValues driver{};
  LineData line{};
  CatalogueSelection selection{};
  CalculationRecord results{};
  report::ReportState report{};
};

}  // namespace torvela
