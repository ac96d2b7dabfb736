#include <gtest/gtest.h>

#include <string>

#include "linedata/input_paths.h"
#include "linedata/scripted_console.h"
#include "recordio/unit_numbers.h"

namespace torvela {
namespace {

// Counts the non-overlapping occurrences of a text.
int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

struct CatalogueRun {
  LineData line;
  CatalogueSelection selection;
  std::string console;
  std::string report;

  void run(const std::string& script) {
    testing::ScriptedConsole scripted(script);
    scripted.io().open(ReportUnit, "CAT.SAL");
    catalogueEntry(scripted.io(), line, selection);
    console = scripted.console();
    report = scripted.file("CAT.SAL");
  }
};

// Owner, identification and the two bus names.
const std::string Heading = "OWNER\nLINE\nBUS1\nBUS2\n";
// Length 10 km, transposed, 50 Hz, 132 kV, 100 Ohm.m.
const std::string LineValues = "10\nS\n0\n0\n0\n";

TEST(CatalogueEntry, PhaseAndGroundWireTypesComeFromTheCatalogue) {
  CatalogueRun run;
  run.run(Heading +
          "3\n1\n9\n2.5\n"          // phases: Al/Ac 185/30, sag 2.5
          "-3\n10\n0\n11\n3\n10\n"  // three positions
          "2\n5\n69\n1.5\n"         // two ground wires of galvanized steel 70
          "-1\n15\n1\n16\n" +
          LineValues);
  const LineData& line = run.line;
  EXPECT_EQ(line.conductorCount, 5);
  EXPECT_EQ(line.phaseConductorCount, 3);
  EXPECT_EQ(line.groundWireCount, 2);
  for (int slot = 1; slot <= 3; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_FLOAT_EQ(line.resistance[slot - 1], 0.157f);
    EXPECT_FLOAT_EQ(line.inductanceDistances(slot, slot), 0.007676f);
    EXPECT_FLOAT_EQ(line.capacitanceDistances(slot, slot), 0.0095f);
  }
  EXPECT_FLOAT_EQ(line.imageDistances(2, 2), 22.0f);
  // The first ground wire takes the last slot.
  EXPECT_FLOAT_EQ(line.slotX[4], -1.0f);
  EXPECT_FLOAT_EQ(line.imageDistances(5, 5), 30.0f);
  EXPECT_FLOAT_EQ(line.slotX[3], 1.0f);
  EXPECT_FLOAT_EQ(line.resistance[3], 2.598f);
  EXPECT_FLOAT_EQ(line.inductanceDistances(4, 4), 0.0000105f);
  EXPECT_EQ(line.unitSystemName.view(), "METRICO");
  EXPECT_FLOAT_EQ(line.baseImpedance, 174.24f);
  EXPECT_EQ(line.dataErrorFlag, 0.0f);

  EXPECT_EQ(run.selection.startBusName.view(), "BUS1    ");
  EXPECT_EQ(run.selection.phaseConductorCode, 9);
  EXPECT_EQ(run.selection.groundWireCode, 69);
  EXPECT_NE(run.report.find(" 1    Al/Ac   185/30   535.00     0.1570    19.0000  7.6760 -3.000   10.000  2.500    1"
                            "    0.000\r\n"),
            std::string::npos)
      << run.report;
  EXPECT_NE(run.report.find(" 0    AcGdo      70      0.00     2.5980    10.5000  0.0105 -1.000   15.000  1.500    1"
                            "    0.000\r\n"),
            std::string::npos)
      << run.report;
}

TEST(CatalogueEntry, WrongCountsAndCodesAreAskedAgain) {
  CatalogueRun run;
  run.selection.groundWireCode = 68;
  run.run(Heading +
          "4\n0\n"         // four phases refused, 0 gives three
          "7\n0\n80\n9\n"  // no such material; codes 0 and 80 refused
          "2\n0\n10\n1\n11\n2\n10\n"
          "6\n-1\n0\n" +  // 3 + 6 is too many, -1 is negative, 0 ground wires
          LineValues);
  EXPECT_EQ(run.line.conductorCount, 3);
  EXPECT_EQ(run.line.groundWireCount, 0);
  EXPECT_EQ(run.selection.phaseConductorCode, 9);
  EXPECT_EQ(run.selection.groundWireCode, 68);

  const std::string& console = run.console;
  EXPECT_EQ(countOf(console, "\r\n ERROR DATOS CANTIDAD DE CONDUCTORES\r\n"), 3);
  EXPECT_EQ(countOf(console, "\r\n ERROR DATOS CODIGO DE CATALOGO\r\n"), 2);
  EXPECT_EQ(countOf(console, " INGRESE CANTIDAD DE CONDUCTORES DE FASE: "), 2);
  EXPECT_EQ(countOf(console, " INGRESE CANTIDAD DE CONDUCTORES DE GUARDA: "), 3);
  EXPECT_EQ(countOf(console, "INTRODUZCA CODIGO ?: "), 3);
  EXPECT_EQ(countOf(console, "SECCION   INTENSIDAD"), 0) << "no listing for material 7";
  EXPECT_EQ(countOf(console, "SELECCIONE TIPO DE CONDUCTOR DE GUARDA"), 0);
  EXPECT_NE(console.find("POSICION VERTICAL CONDUCTOR #3"), std::string::npos);
  // No valid material answer yet: the material is blank.
  EXPECT_NE(run.report.find(" 1            185/30   535.00"), std::string::npos) << run.report;
}

TEST(CatalogueEntry, SixPhaseConductorsFillSlotsInInputOrder) {
  CatalogueRun run;
  run.run(Heading +
          "6\n4\n57\n3\n"
          "-2\n10\n0\n10\n2\n10\n-2\n14\n0\n14\n2\n14\n"
          "2\n1\n1\n1\n"  // two ground wires of Al/Ac 16/2.5
          "-1\n18\n1\n18.5\n" +
          LineValues);
  const LineData& line = run.line;
  EXPECT_EQ(line.conductorCount, 8);
  EXPECT_EQ(line.phaseConductorCount, 6);
  for (int slot = 4; slot <= 6; ++slot) EXPECT_FLOAT_EQ(line.imageDistances(slot, slot), 28.0f) << slot;
  EXPECT_FLOAT_EQ(line.slotX[5], 2.0f);
  EXPECT_FLOAT_EQ(line.imageDistances(8, 8), 36.0f);
  EXPECT_FLOAT_EQ(line.imageDistances(7, 7), 37.0f);
  EXPECT_NE(run.report.find(" 6    Cobre     120    227.00"), std::string::npos) << run.report;
  EXPECT_NE(run.report.find(" 0    Al/Ac    16/2.5   90.00"), std::string::npos) << run.report;
}

TEST(CatalogueEntry, FactorsTypedForAnUntransposedLineAreKept) {
  CatalogueRun run;
  run.run(Heading + "3\n1\n9\n2\n-3\n10\n0\n11\n3\n10\n0\n" + "12.5\nn\n1 0 0\n60\n13.2\n250\n");
  const LineData& line = run.line;
  EXPECT_EQ(line.transpositionFactors[0], 1.0f);
  EXPECT_EQ(line.transpositionFactors[1], 0.0f);
  EXPECT_EQ(line.frequency, 60.0f);
  EXPECT_EQ(line.nominalVoltage, 13.2f);
  EXPECT_EQ(line.earthResistivity, 250.0f);
  EXPECT_NE(run.console.find("(S/N)?:   FACTORES DE TRANSPOSICION F1, F2 Y F3: "), std::string::npos) << run.console;
  EXPECT_NE(run.report.find("     13.200       12.500        1.000     0.000     0.000      60.00\r\n"),
            std::string::npos)
      << run.report;
  EXPECT_NE(run.report.find("( \xEA.m )\r\n                                    250.0\r\n"), std::string::npos);
}

}  // namespace
}  // namespace torvela
