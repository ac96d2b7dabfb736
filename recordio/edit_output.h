#pragma once

// Output editing: each function fills exactly `width` bytes at `field`
// (width > 0).

#include <cstdint>
#include <string_view>

namespace rio {

// Iw: right-justified digits; w asterisks when they do not fit.
void editInteger(char* field, int32_t value, int width);

// Fw.d: the exact binary value rounded to d decimals, ties away from zero;
// NaN and infinities spelled out; w asterisks when the value does not fit.
void editReal(char* field, float value, int width, int decimals);

// Aw: the text right-justified in the field, or its first w bytes.
void editText(char* field, std::string_view text, int width);

}  // namespace rio
