#include "linedata/conductor_catalogue.h"

#include <array>

#include "recordio/unit_numbers.h"

namespace torvela {
namespace {

// Rows by code; the row of code c is rows[c - 1].
constexpr std::array<ConductorType, ConductorCatalogue::LastCode> rows{{
    {" 16/2.5", 90, 5.4f, 1.88f, 1.4228f},       // 1
    {" 25/4  ", 125, 6.8f, 1.2f, 1.7993f},       // 2
    {" 35/6  ", 145, 8.1f, 0.835f, 2.1433f},     // 3
    {" 50/8  ", 170, 9.6f, 0.595f, 2.5402f},     // 4
    {" 70/12 ", 290, 11.7f, 0.413f, 4.7268f},    // 5
    {" 95/15 ", 350, 13.6f, 0.306f, 5.4944f},    // 6
    {"120/20 ", 410, 15.5f, 0.237f, 6.262f},     // 7
    {"150/25 ", 470, 17.1f, 0.194f, 6.9084f},    // 8
    {"185/30 ", 535, 19.0f, 0.157f, 7.676f},     // 9
    {"210/35 ", 590, 20.3f, 0.138f, 8.2012f},    // 10
    {"240/40 ", 645, 21.9f, 0.119f, 8.8476f},    // 11
    {"300/50 ", 740, 24.5f, 0.0949f, 9.898f},    // 12
    {"380/50 ", 790, 25.0f, 0.0851f, 10.125f},   // 13
    {"435/55 ", 840, 27.0f, 0.0757f, 10.935f},   // 14
    {"550/70 ", 900, 28.8f, 0.0666f, 11.664f},   // 15
    {"680/85 ", 1020, 32.4f, 0.0526f, 13.122f},  // 16
    {"800/80 ", 1150, 36.0f, 0.0426f, 14.58f},   // 17
    {"   16  ", 105, 5.1f, 2.09f, 1.8513f},      // 18
    {"   25  ", 135, 6.45f, 1.31f, 2.3414f},     // 19
    {"   35  ", 170, 7.56f, 0.952f, 2.7443f},    // 20
    {" 50 7H ", 210, 9.06f, 0.663f, 3.2888f},    // 21
    {"50 19H ", 210, 9.25f, 0.654f, 3.5058f},    // 22
    {"   70  ", 255, 10.75f, 0.484f, 4.0743f},   // 23
    {"   95  ", 320, 12.6f, 0.352f, 4.7554f},    // 24
    {"  120  ", 365, 14.25f, 0.275f, 5.4008f},   // 25
    {"  150  ", 425, 15.75f, 0.227f, 6.048f},    // 26
    {"  185  ", 490, 17.64f, 0.181f, 6.7738f},   // 27
    {"  240  ", 585, 19.95f, 0.142f, 7.6608f},   // 28
    {"  240  ", 585, 20.25f, 0.138f, 7.8165f},   // 29
    {"  300  ", 670, 22.68f, 0.11f, 8.7545f},    // 30
    {"  400  ", 810, 25.65f, 0.0862f, 9.9009f},  // 31
    {" 16/2.5", 90, 5.4f, 1.88f, 1.4228f},       // 32
    {" 25/4  ", 125, 6.8f, 1.2f, 1.7993f},       // 33
    {" 35/6  ", 145, 8.1f, 0.835f, 2.1433f},     // 34
    {" 50/8  ", 170, 9.6f, 0.595f, 2.5402f},     // 35
    {" 70/12 ", 290, 11.7f, 0.413f, 4.7268f},    // 36
    {" 95/15 ", 350, 13.6f, 0.306f, 5.4944f},    // 37
    {"120/20 ", 410, 15.5f, 0.237f, 6.262f},     // 38
    {"150/25 ", 470, 17.1f, 0.194f, 6.9084f},    // 39
    {"185/30 ", 535, 19.0f, 0.157f, 7.676f},     // 40
    {"210/35 ", 590, 20.3f, 0.138f, 8.2012f},    // 41
    {"240/40 ", 645, 21.9f, 0.119f, 8.8476f},    // 42
    {"300/50 ", 740, 24.5f, 0.0949f, 9.898f},    // 43
    {"380/50 ", 790, 25.0f, 0.0851f, 10.125f},   // 44
    {"435/55 ", 840, 27.0f, 0.0757f, 10.935f},   // 45
    {"550/70 ", 900, 28.8f, 0.0666f, 11.664f},   // 46
    {"680/85 ", 1020, 32.4f, 0.0526f, 13.122f},  // 47
    {" 800/80", 1150, 36.0f, 0.0426f, 14.58f},   // 48
    {"   16  ", 66, 5.1f, 1.14f, 1.902f},        // 49
    {"   25  ", 87, 6.5f, 0.712f, 2.392f},       // 50
    {"   35  ", 105, 7.6f, 0.518f, 2.772f},      // 51
    {" 50 7H ", 129, 9.1f, 0.361f, 3.261f},      // 52
    {"50 19H ", 132, 9.3f, 0.356f, 3.5f},        // 53
    {" 70 7H ", 162, 10.7f, 0.258f, 3.9135f},    // 54
    {" 70 19H", 164, 10.7f, 0.264f, 4.162f},     // 55
    {"   95  ", 197, 12.6f, 0.192f, 4.8245f},    // 56
    {"  120  ", 227, 14.3f, 0.15f, 5.392f},      // 57
    {"150 19H", 261, 16.0f, 0.119f, 6.054f},     // 58
    {"150 37H", 263, 15.8f, 0.124f, 6.173f},     // 59
    {"  185  ", 299, 17.6f, 0.0888f, 6.844f},    // 60
    {"240 37H", 353, 20.0f, 0.0772f, 7.783f},    // 61
    {"240 61H", 361, 20.0f, 0.0753f, 7.99f},     // 62
    {"300 37H", 432, 22.4f, 0.0612f, 8.857f},    // 63
    {"300 61H", 410, 22.7f, 0.06f, 8.859f},      // 64
    {"   16  ", 0, 4.8f, 12.44f, 0.0047f},       // 65
    {"   25  ", 0, 6.3f, 7.23f, 0.0063f},        // 66
    {"   35  ", 0, 7.5f, 5.09f, 0.0075f},        // 67
    {"   50  ", 0, 9.0f, 3.54f, 0.009f},         // 68
    {"   70  ", 0, 10.5f, 2.598f, 0.0105f},      // 69
    {"   95  ", 0, 12.0f, 1.99f, 0.012f},        // 70
    {"  120  ", 0, 12.5f, 1.805f, 0.0125f},      // 71
    {"  150  ", 0, 14.0f, 1.504f, 0.014f},       // 72
}};

constexpr std::array<ConductorMaterial, ConductorCatalogue::MaterialCount> materials{{
    {" Al/Ac ", 1, 17, "(/ 12X,'----- CONDUCTORES DE  ALUMINIO CON ALMA DE ACERO ------')"},
    {" Al Al ", 18, 31, "(/ 12X,'--------- CONDUCTORES DE ALEACION DE ALUMINIO ---------')"},
    {"AlAl/Ac", 32, 48, "(/ 12X,'─ CONDUCTORES DE ALEACION DE ALUMINIO C/ALMA DE ACERO ─')"},
    {" Cobre ", 49, 64, "(/ 12X,'---------------- CONDUCTORES DE  COBRE ----------------')"},
    {" AcGdo ", 65, 72, "(/ 12X,'---------- CONDUCTORES DE  ACERO GALVANIZADO ----------')"},
}};

constexpr bool everySectionHasSevenCharacters() {
  for (const ConductorType& row : rows) {
    if (row.nominalSection.view().size() != 7) return false;
  }
  return true;
}
static_assert(everySectionHasSevenCharacters());

constexpr std::string_view ListingHeading =
    "( 13X,'CODIGO',4X,'SECCION   INTENSIDAD  DIAMETRO   RESISTENCIA'/ 12X,'PARA  EL   NOMINAL',5X,'MAXIMA',4X,"
    "'EXTERIOR',4X, 'ELECTRICA'/ 12X,'PROGRAMA',4X,'(mm2)',8X,'(A)',7X,'(mm)',4X,'(Ohm/km 20C)'/ "
    "12X,'-------------------------------------------------------')";
constexpr std::string_view ListingLine = "(T16,I2,T23,A7,T37,I4,T47F4.1,T57F7.4)";

}  // namespace

const ConductorType& ConductorCatalogue::row(int32_t code) { return rows.at(static_cast<std::size_t>(code - 1)); }

const ConductorMaterial& ConductorCatalogue::material(int32_t material) {
  return materials.at(static_cast<std::size_t>(material - 1));
}

void ConductorCatalogue::listMaterial(rio::Io& io, int32_t materialNumber) {
  const ConductorMaterial& group = material(materialNumber);
  io.write(ConsoleOut, group.listingTitle.view());
  io.write(ConsoleOut, ListingHeading);
  for (int32_t code = group.firstCode; code <= group.lastCode; ++code) {
    const ConductorType& type = row(code);
    io.write(ConsoleOut, ListingLine, code, type.nominalSection.view(), type.maximumCurrent, type.outerDiameter,
             type.resistance20C);
  }
}

}  // namespace torvela
