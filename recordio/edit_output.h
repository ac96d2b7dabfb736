#pragma once

// Output editing: each function appends exactly one field to `out`.

#include <cstdint>
#include <string>
#include <string_view>

namespace rio {

// Iw: right-justified digits; w asterisks when they do not fit.
void editInteger(std::string& out, int32_t value, int width);

// Fw.d: the exact binary value rounded to d decimals, ties away from zero;
// NaN and infinities spelled out; w asterisks when the value does not fit.
void editReal(std::string& out, float value, int width, int decimals);

// Aw (width > 0) or A (width 0, the item's own length).
void editText(std::string& out, std::string_view text, int width);

}  // namespace rio
