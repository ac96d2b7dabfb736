// Menu choice 3: a line of standard conductors picked from the catalogue.
// Always metric, single conductors (no bundles), one conductor type and one
// sag for the phases and another for the ground wires.

#include <array>

#include "linedata/conductor_catalogue.h"
#include "linedata/geometry.h"
#include "linedata/input_paths.h"
#include "linedata/input_steps.h"
#include "recordio/unit_numbers.h"

namespace torvela {
namespace {

constexpr int32_t SinglePhaseCircuit = 3;
constexpr int32_t DoubleCircuit = 6;

constexpr char ConductorHeading[] =
    "(/21X,'DATOS DE LOS CONDUCTORES REALES DE LA LINEA'/ / 21X,'CORRIENTE RESISTENCIA DIAMETRO   RMG',6X,"
    "'POSICION',5X, 'FLECHA  CANT.  DIST.'/ 'NRO MATERIAL SECCION ADMISIBLE  A LA C.A.  EXTERIOR',9X, "
    "'HORIZ. VERTICAL',8X,'P/FASE E/SUBC'/ 16X'mm2'5X'(A)'4X'( ',A7,')'3X'(',A4,')'2X'(',A4' )'1X "
    "'(',A3,')'4X'(',A3,')'3X'('A3')'8X'(',A4,')'/)";

constexpr LineQuestions CatalogueLineQuestions{
    .heading = "(/28X' DATOS DE LA LINEA:' /28X' -----------------')",
    .length = "(' LONGITUD TOTAL DE LA LINEA (en',A5,$'): ')",
    .transposed = "(/'    ¿ESTA LA LINEA TRANSPUESTA (S/N)?: '$)",
    .factors = "('  FACTORES DE TRANSPOSICION F1, F2 Y F3: '$)",
    .frequency = "(18X' FRECUENCIA (en HZ): '$)",
    .voltage = "(/13X' TENSION NOMINAL (en kV): '$)",
    .resistivity = "(/1X' RESISTIVIDAD DEL TERRENO (en Ohm.m): '$)",
};

constexpr LineDataEchoText CatalogueLineDataText{
    "(//30X'DATOS DE LA LINEA'// 4X'TENSION' 3X'LONGITUD TOTAL  -FACTORES DE TRANSPOSICION-', "
    "'   FRECUENCIA'/ 5X,'(kV)',8X'(',A5,')      TRAMO 1   TRAMO 2   TRAMO 3      (HZ)'/4X,F7.3,5X,F8.3,3X,"
    "3F10.3,F11.2)",
    "(//24X'RESISTIVIDAD DEL TERRENO ( Ω.m )',/ 33X,F8.1)"};

// Positions and sags are metres: the catalogue works in the metric system.
const UnitLabels& metricUnits() { return unitLabels(UnitSystem::Metric); }

// Per conductor, by input order: the group's material name and sag.
struct ConductorGroupValues {
  std::array<rio::FixedText<7>, MaxConductors> materialName{};
  std::array<float, MaxConductors> sag{};
};

void writeIntroduction(rio::Io& io) {
  io.write(ConsoleOut,
           "(//' Ud. HA SELECCIONADO EL INGRESO DE DATOS DESDE' ' UN MENU PRECARGADO.'/"
           "' RESPONDA A LAS SIGUIENTES SOLICITUDES:')");
  writeCaseHeading(io);
}

void readCaseTexts(rio::Io& io) {
  io.write(ConsoleOut, "(/' PROPIETARIO DE LA LINEA: '$)");
  copyCaseText<78>(io, ConsoleIn, "(A78)");
  io.write(ConsoleOut, "(/' IDENTIFICACION DE LA LINEA: '$)");
  copyCaseText<78>(io, ConsoleIn, "(A78)");
  writeCaseRule(io);
}

void readBusNames(rio::Io& io, CatalogueSelection& selection) {
  io.write(ConsoleOut,
           "(/' PARA LOS PROGRAMAS DE FLUJOS DE POTENCIA Y' ' DE CORTOCIRCUITO DE LA Q.M.R:'/ 26X'<------>'/ "
           "' NOMBRE DE BARRA INICIAL: '$)");
  io.read(ConsoleIn, "(A8)", selection.startBusName);
  io.write(ConsoleOut, "(/24X'<------>'/ ' NOMBRE DE BARRA FINAL: '$)");
  io.read(ConsoleIn, "(A8)", selection.endBusName);
}

// One circuit (3) or two (6); 0 stands for one circuit.
void readPhaseCount(rio::Io& io, LineData& line) {
  for (;;) {
    askNumber(io, PhaseCountQuestion, line.phaseConductorCount);
    if (line.phaseConductorCount == 0) line.phaseConductorCount = SinglePhaseCircuit;
    if (line.phaseConductorCount == SinglePhaseCircuit || line.phaseConductorCount == DoubleCircuit) return;
    reportCountError(io);
  }
}

// The ground wires fill the slots left above the phase conductors.
void readGroundWireCount(rio::Io& io, LineData& line) {
  for (;;) {
    askNumber(io, GroundWireCountQuestion, line.groundWireCount);
    if (line.groundWireCount >= 0 && line.groundWireCount <= MaxConductors - line.phaseConductorCount) return;
    reportCountError(io);
  }
}

// A code outside the table is never used: the operator is asked again.
void readCatalogueCode(rio::Io& io, int32_t& code) {
  for (;;) {
    io.write(ConsoleOut,
             "(12X, '-------------------------------------------------------' /12X'INTRODUZCA CODIGO ?: '$)");
    io.readFree(ConsoleIn, code);
    if (ConductorCatalogue::isValidCode(code)) return;
    reportDataError(io, "ERROR DATOS CODIGO DE CATALOGO");
  }
}

// The material menu and the code. A material outside 1..5 lists nothing and
// keeps the current material name; the code need not belong to the material.
void chooseConductorType(rio::Io& io, CatalogueSelection& selection, int32_t& code) {
  io.write(ConsoleOut,
           "( 43X,'│'/ 43X,'│'/ / 28X,'1. ALUMINIO CON ALMA DE ACERO'/ 28X,'2. ALEACION DE ALUMINIO'/ "
           "28X,'3. ALEACION DE ALUMINIO CON ALMA DE ACERO'/ 28X,'4. COBRE'/ 28X,'5. ACERO GALVANIZADO'/ "
           "28X,'│'/ 28X,'│'/ / 14X,'SU OPCION ES: '$)");
  io.readFree(ConsoleIn, selection.materialAnswer);
  if (ConductorCatalogue::isValidMaterial(selection.materialAnswer)) {
    selection.materialName.assign(ConductorCatalogue::material(selection.materialAnswer).materialName.view());
    ConductorCatalogue::listMaterial(io, selection.materialAnswer);
  }
  readCatalogueCode(io, code);
}

// Positions of the conductors first..first+count-1 (input order, from 0),
// numbered 1..count on the console; each takes the group's sag and material.
void readGroupPositions(rio::Io& io, CatalogueSelection& selection, ConductorGroupValues& group, int first, int count,
                        float sag) {
  const UnitLabels& units = metricUnits();
  for (int number = 1; number <= count; ++number) {
    const auto k = static_cast<std::size_t>(first + number - 1);
    io.write(ConsoleOut, "(/ ' POSICION HORIZONTAL CONDUCTOR #',I1,' (en',A3,$'): ')", number, units.positionUnitLabel);
    io.readFree(ConsoleIn, selection.horizontalPositions[k]);
    io.write(ConsoleOut, "(2X' POSICION VERTICAL CONDUCTOR #',I1,' (en',A3,$'): ')", number, units.positionUnitLabel);
    io.readFree(ConsoleIn, selection.verticalPositions[k]);
    group.sag[k] = sag;
    group.materialName[k] = selection.materialName;
  }
}

void readPhaseConductors(rio::Io& io, LineData& line, CatalogueSelection& selection, ConductorGroupValues& group) {
  readPhaseCount(io, line);
  io.write(ConsoleOut, "(//'    SELECCIONE TIPO DE CONDUCTOR DE FASE ──┐')");
  chooseConductorType(io, selection, selection.phaseConductorCode);
  askValue(io, "(/' PARA LOS CONDUCTORES DE FASE:'/ ' ----------------------------'/ ' FLECHA (en',A3,$'): ')",
           metricUnits().positionUnitLabel, selection.phaseSag);
  readGroupPositions(io, selection, group, 0, line.phaseConductorCount, selection.phaseSag);
}

void readGroundWires(rio::Io& io, LineData& line, CatalogueSelection& selection, ConductorGroupValues& group) {
  readGroundWireCount(io, line);
  if (line.groundWireCount == 0) return;
  io.write(ConsoleOut, "(//'  SELECCIONE TIPO DE CONDUCTOR DE GUARDA ──┐')");
  chooseConductorType(io, selection, selection.groundWireCode);
  askValue(io, "(/' PARA LOS CONDUCTOR(ES) DE GUARDA:'/ ' --------------------------------'/ ' FLECHA (en',A3,$'): ')",
           metricUnits().positionUnitLabel, selection.groundWireSag);
  readGroupPositions(io, selection, group, line.phaseConductorCount, line.groundWireCount, selection.groundWireSag);
}

// The catalogue gives R, D and g of the conductor; x, y and the group's sag
// are typed; single conductors only.
ConductorRecord catalogueConductor(const ConductorType& type, int32_t phaseCode, const CatalogueSelection& selection,
                                   const ConductorGroupValues& group, std::size_t k) {
  ConductorRecord conductor;
  conductor.phaseCode = phaseCode;
  conductor.resistance = type.resistance20C;
  conductor.outerDiameter = type.outerDiameter;
  conductor.gmr = type.geometricMeanRadius;
  conductor.x = selection.horizontalPositions[k];
  conductor.y = selection.verticalPositions[k];
  conductor.sag = group.sag[k];
  conductor.subconductors = 1;
  conductor.spacing = 0.0f;
  return conductor;
}

// Echo of each conductor and its geometry step; phase conductors take slots
// 1..P in input order, ground wires fill the slots from the last one down.
void placeConductors(rio::Io& io, LineData& line, const CatalogueSelection& selection,
                     const ConductorGroupValues& group) {
  const int32_t phaseCount = line.phaseConductorCount;
  ConductorRecord previous = firstPreviousConductor();
  line.groundWireCount = 0;
  for (int32_t k = 1; k <= line.conductorCount; ++k) {
    const bool phase = k <= phaseCount;
    const int32_t code = phase ? selection.phaseConductorCode : selection.groundWireCode;
    const ConductorType& type = ConductorCatalogue::row(code);
    const auto index = static_cast<std::size_t>(k - 1);
    ConductorRecord conductor = catalogueConductor(type, phase ? k : 0, selection, group, index);
    // Only D, g and R follow the conductor before: the sag is the group's.
    applyZeroRule(conductor, previous);
    conductor.sag = group.sag[index];
    io.write(ReportUnit, "(I2,3X,A7,2X,A7,F8.2,2F11.4,F8.4,F7.3,F9.3,F7.3,3X,I2,F9.3)", conductor.phaseCode,
             group.materialName[index], type.nominalSection.view(), static_cast<float>(type.maximumCurrent),
             conductor.resistance, conductor.outerDiameter, conductor.gmr, conductor.x, conductor.y, conductor.sag,
             conductor.subconductors, conductor.spacing);
    const int slot = phase ? k : placeGroundWire(line);
    applyGeometryStep(io, line, conductor, slot);
    previous = conductor;
  }
  line.phaseConductorCount = line.conductorCount - line.groundWireCount;
}

}  // namespace

void catalogueEntry(rio::Io& io, LineData& line, CatalogueSelection& selection) {
  setUnitSystem(line, UnitSystem::Metric);
  writeIntroduction(io);
  readCaseTexts(io);
  readBusNames(io, selection);
  ConductorGroupValues group;
  readPhaseConductors(io, line, selection, group);
  readGroundWires(io, line, selection, group);
  line.conductorCount = line.phaseConductorCount + line.groundWireCount;
  askLineValues<CatalogueLineQuestions>(io, line);
  writeConductorHeading(io, ConductorHeading, line);
  placeConductors(io, line, selection, group);
  echoLineData(io, rio::Format::fixed(CatalogueLineDataText.view()), BaseMvaEcho::Omitted, line);
  applyDistanceStep(io, line);
}

}  // namespace torvela
