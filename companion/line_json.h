#pragma once

#include <string>
#include <string_view>

#include "calc/calculation_record.h"
#include "linedata/line_data.h"

namespace torvela::datos {

// The version of the JSON layout described by torvela-datos.schema.json.
inline constexpr int JsonLayoutVersion = 1;

// NAME.json: the line as read and every calculated value, each with its
// unit; every number is the shortest decimal that reads back as the float.
std::string lineJson(const LineData& line, const CalculationRecord& record, std::string_view sourceName);

}  // namespace torvela::datos
