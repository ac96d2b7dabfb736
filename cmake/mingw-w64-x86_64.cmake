# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64),
# tested under wine (Debian: wine64):
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-mingw -j && ctest --test-dir build-mingw
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TORVELA_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX threading flavour of the compiler, where installed, is the one Debian builds libstdc++ for.
find_program(CMAKE_CXX_COMPILER NAMES ${TORVELA_MINGW_PREFIX}-g++-posix ${TORVELA_MINGW_PREFIX}-g++ REQUIRED)
# C only for GoogleTest, built from its sources for this target.
find_program(CMAKE_C_COMPILER NAMES ${TORVELA_MINGW_PREFIX}-gcc-posix ${TORVELA_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${TORVELA_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TORVELA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One self-contained program: no MinGW run-time DLLs to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The tests run the programs under wine. The 64-bit loader itself is preferred to
# the `wine` wrapper, which warns on standard error when 32-bit wine is missing.
find_program(TORVELA_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
if(TORVELA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TORVELA_WINE})
endif()
# wine's own diagnostics would otherwise mix with the programs' standard error.
set(TORVELA_EMULATOR_ENVIRONMENT "WINEDEBUG=-all")
