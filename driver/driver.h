#pragma once

#include <string_view>

#include "driver/run.h"

namespace torvela {

// The base name without its trailing blanks, then the extension.
FileName formFileName(const BaseName& baseName, std::string_view extension);

// Writes the start-up banner to a unit (the console or the report).
void writeBanner(rio::Io& io, int unit);

// Banner, pause and menu cycles until choice 9. Returns the exit status.
int runDriver(Run& run);

}  // namespace torvela
