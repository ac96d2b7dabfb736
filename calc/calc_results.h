#pragma once

#include <array>

#include "linedata/matrices.h"
#include "recordio/fixed_text.h"

namespace torvela {

// What the calculation steps hand to each other within one calculation.
struct CalcResults {
  // Units-system constants.
  float ResistanceFactor = 0.0f;
  float ReactanceFactor = 0.0f;
  float EarthReturnDepth = 0.0f;
  float PotentialFactor = 0.0f;
  float AngularFrequency = 0.0f;
  rio::FixedText<8> potentialUnitLabel{};
  rio::FixedText<8> capacitanceUnitLabel{};

  ComplexMatrix8 workMatrix{};

  ComplexMatrix3 Z012{};
  float r0PerUnit = 0.0f, x0PerUnit = 0.0f, r1PerUnit = 0.0f, x1PerUnit = 0.0f;

  ComplexMatrix3 CabcTotal{};
  ComplexMatrix3 C012{};
  RealMatrix3 Babc{};
  RealMatrix3 B012{};
  RealMatrix3 B012PerUnit{};

  std::array<Complex, 3> propagationConstants{};
  std::array<Complex, 3> characteristicImpedances{};
  float naturalPower = 0.0f;
};

}  // namespace torvela
