# Banner texts: settings of the build, written into generated/build_settings.h.
#
# The version line is built from the project version and the tool-chain that
# builds the program, e.g. "VERSION 7.1  GNU C++  (2012)": the same two blanks
# around the tool-chain name whatever its length.
if(MINGW)
  set(torvela_default_toolchain "MINGW C++")
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(torvela_default_toolchain "CLANG C++")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(torvela_default_toolchain "GNU C++")
else()
  string(TOUPPER "${CMAKE_CXX_COMPILER_ID} C++" torvela_default_toolchain)
endif()
set(TORVELA_TOOLCHAIN_NAME "${torvela_default_toolchain}" CACHE STRING "Tool-chain name of the banner's version line")
set(TORVELA_RELEASE_YEAR "2012" CACHE STRING "Year of the banner's version line")
set(TORVELA_VERSION_LABEL
  "VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}  ${TORVELA_TOOLCHAIN_NAME}  (${TORVELA_RELEASE_YEAR})")

set(TORVELA_INSTITUTION "LABORATORIO DE ALTA TENSION" CACHE STRING "Institution line of the banner")
set(TORVELA_AUTHOR_LINE "AUTOR: EQUIPO DE DESARROLLO" CACHE STRING "Author line of the banner")
set(TORVELA_CHAIR_LINE "CATEDRA DE SISTEMAS DE POTENCIA" CACHE STRING "Chair line of the banner")
set(TORVELA_DEPARTMENT_LINE "DEPARTAMENTO DE ELECTROTECNIA" CACHE STRING "Department line of the banner")
configure_file(${CMAKE_CURRENT_LIST_DIR}/../driver/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
