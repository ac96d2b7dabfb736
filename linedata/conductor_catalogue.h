#pragma once

// The built-in table of 72 standard overhead conductors, metric units, and
// the console listing of one material group.

#include <cstdint>
#include <string_view>

#include "linedata/inline_text.h"
#include "recordio/io.h"

namespace torvela {

// One row of the catalogue.
struct ConductorType {
  InlineText<7> nominalSection;  // 7 characters, blanks included
  int32_t maximumCurrent;        // A; 0 for galvanized steel
  float outerDiameter;           // mm
  float resistance20C;           // Ohm/km at 20 C
  float geometricMeanRadius;     // mm

  bool operator==(const ConductorType&) const = default;
};

// One material group: consecutive codes with the same material.
struct ConductorMaterial {
  InlineText<7> materialName;  // 7 characters, as the report echo shows it
  int32_t firstCode;
  int32_t lastCode;
  InlineText<80> listingTitle;  // format of the listing's title line
};

struct ConductorCatalogue {
  static constexpr int32_t FirstCode = 1;
  static constexpr int32_t LastCode = 72;
  static constexpr int32_t MaterialCount = 5;

  static bool isValidCode(int32_t code) { return code >= FirstCode && code <= LastCode; }
  static bool isValidMaterial(int32_t material) { return material >= 1 && material <= MaterialCount; }

  // The row of a valid code (isValidCode).
  static const ConductorType& row(int32_t code);
  // The group of a valid material number 1..5 (isValidMaterial).
  static const ConductorMaterial& material(int32_t material);

  // Writes the title, the column heading and one line per code of a valid
  // material on the console (unit 6).
  static void listMaterial(rio::Io& io, int32_t material);
};

}  // namespace torvela
