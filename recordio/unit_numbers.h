#pragma once

// The unit numbers of the program. The console units are fixed by the unit
// table; the file units are where the driver and the dialogues connect files.

namespace rio {

inline constexpr int ConsoleIn = 5;
inline constexpr int ConsoleOut = 6;

}  // namespace rio

namespace torvela {

using rio::ConsoleIn;
using rio::ConsoleOut;
inline constexpr int LineDataUnit = 1;
inline constexpr int ReportUnit = 2;
inline constexpr int CardUnit = 4;

}  // namespace torvela
