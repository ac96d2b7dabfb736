#pragma once

#include <string_view>

#include "driver/run.h"

namespace torvela {

// The base name without its trailing blanks, then the extension.
FileName formFileName(const BaseName& baseName, std::string_view extension);

// Writes the start-up banner to a unit (the console or the report).
void writeBanner(rio::Io& io, int unit);

// Menu choice 1 once the file names are formed: connects the line data file
// (unit 1) and the report (unit 2), writes the banner to the report and reads
// the line.
void readLineDataSource(Run& run, std::string_view sourceFileName, std::string_view reportFileName);

// The calculation of the line of this cycle with its report sections.
void calculate(Run& run);

// The end of a menu cycle: the calculation, unless the line data failed
// their check, then the report is closed.
void finishCycle(Run& run);

// Banner, pause and menu cycles until choice 9. Returns the exit status.
int runDriver(Run& run);

}  // namespace torvela
