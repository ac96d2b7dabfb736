#pragma once

// The three input dialogues called by the driver. Each fills LineData, writes
// the echo of the input data to the report (unit 2) and sets dataErrorFlag to
// 999 when the line cannot be calculated.

#include "linedata/line_data.h"
#include "recordio/io.h"

namespace torvela {

// Menu choice 1: reads one case from unit 1 and closes unit 1.
void readLineDataFile(rio::Io& io, LineData& line);

// Menu choice 2: the keyboard dialogue.
void keyboardEntry(rio::Io& io, LineData& line);

// Menu choice 3: the catalogue dialogue.
void catalogueEntry(rio::Io& io, LineData& line, CatalogueSelection& selection);

}  // namespace torvela
