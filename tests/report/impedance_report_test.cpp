// The impedance sections of the report for lines of the worked runs, filled
// by hand, compared byte for byte with the reports of those runs: the
// records written must stand, in order and together, in the run's report.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "calc/calculation_record.h"
#include "calc/line_fixtures.h"
#include "calc/sequence_impedances.h"
#include "calc/series_impedance.h"
#include "report/calculation_report.h"
#include "report/matrix_printer.h"
#include "report/report_capture.h"

namespace torvela {
namespace {

using namespace torvela::testing;  // line fixtures

// The records of the report that a worked run wrote.
std::vector<std::string> workedRunReport(const std::string& caseAndFile) {
  std::ifstream in(std::string(TORVELA_E2E_CASES_DIR) + "/" + caseAndFile, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return splitRecords(bytes);
}

// The impedance steps of the line into the record, and their sections.
std::vector<std::string> impedanceSections(const LineData& line, InputSource source, CalculationRecord& record,
                                           report::ReportState& state) {
  selectUnitSystem(line, record.units);
  record.seriesImpedance = seriesImpedances(line, record.units);
  record.sequenceImpedances = sequenceImpedanceValues(record.seriesImpedance.Zabcvw, line);
  return captureRecords([&](rio::Io& io) {
    const report::ReportContext context{io, state, line, source, record};
    report::writeSeriesImpedanceSection(context);
    report::writeSequenceImpedanceSections(context);
  });
}

// Metric, bundles of two 0.4 m apart, two ground wires, defaults 0.3333.
LineShape metricBundleLine() {
  LineShape shape;
  const float phaseGmr = bundleGmr(9.898f / 1000.0f, 2, 0.4f);
  for (const float x : {-7.0f, 0.0f, 7.0f}) shape.slots.push_back({0.0949f / 2.0f, phaseGmr, x, 22.0f});
  // The first ground wire goes to the last slot.
  shape.slots.push_back({3.54f, 0.009f / 1000.0f, 4.0f, 29.0f});
  shape.slots.push_back({3.54f, 0.009f / 1000.0f, -4.0f, 29.0f});
  shape.groundWires = 2;
  shape.length = 185.5f;
  shape.resistivity = 250.0f;
  shape.voltage = 220.0f;
  return shape;
}

// English, three phases and one ground wire, not transposed, 60 Hz.
LineShape englishLine() {
  LineShape shape;
  shape.unitSystem = UnitSystem::English;
  shape.slots = {{0.306f, 0.0244f, -6.0f, 35.0f},
                 {0.306f, 0.0244f, 0.0f, 36.0f},
                 {0.306f, 0.0244f, 6.0f, 35.0f},
                 {0.592f, 0.00814f, 0.0f, 41.0f}};
  shape.groundWires = 1;
  shape.length = 25.0f;
  shape.f1 = 1.0f;
  shape.f2 = shape.f3 = 0.0f;
  shape.frequency = 60.0f;
  shape.voltage = 69.0f;
  return shape;
}

// Catalogue: Al/Ac 240/40 phases, a 50 mm2 steel ground wire, 33 kV.
LineShape catalogueLine() {
  LineShape shape;
  for (const auto& [x, h] : {std::pair{-1.2f, 10.0f}, {0.0f, 10.8f}, {1.2f, 10.0f}})
    shape.slots.push_back({0.119f, 8.8476f / 1000.0f, x, h});
  shape.slots.push_back({3.54f, 0.009f / 1000.0f, 0.0f, 12.0f});
  shape.groundWires = 1;
  shape.length = 12.5f;
  shape.f1 = shape.f2 = shape.f3 = 0.33333f;
  shape.voltage = 33.0f;
  return shape;
}

struct WorkedRun {
  const char* name;
  LineShape (*shape)();
  InputSource source;
  const char* report;  // case folder and report file of the worked run
};

void PrintTo(const WorkedRun& run, std::ostream* os) { *os << run.name; }

class ImpedanceReport : public ::testing::TestWithParam<WorkedRun> {};

TEST_P(ImpedanceReport, MatchesTheWorkedRun) {
  const WorkedRun& run = GetParam();
  CalculationRecord results;
  report::ReportState state;
  const std::vector<std::string> records = impedanceSections(makeLine(run.shape()), run.source, results, state);
  const std::vector<std::string> report = workedRunReport(run.report);
  ASSERT_GT(records.size(), 10u);
  ASSERT_FALSE(report.empty()) << run.report;
  EXPECT_NE(std::search(report.begin(), report.end(), records.begin(), records.end()), report.end())
      << "the sections written do not stand together in " << run.report;
}

INSTANTIATE_TEST_SUITE_P(Calc, ImpedanceReport,
                         ::testing::Values(WorkedRun{"metric_bundles_two_ground_wires", metricBundleLine,
                                                     InputSource::File,
                                                     "golden_file_metric_bundle2_g2/expected/SURESTE.SAL"},
                                           WorkedRun{"english_not_transposed", englishLine, InputSource::Keyboard,
                                                     "golden_kbd_english_g1_not_transposed/expected/TECL1.SAL"},
                                           WorkedRun{"catalogue_shortened", catalogueLine, InputSource::Catalogue,
                                                     "golden_cat_33kv_11_68/expected/CAT2.SAL"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImpedanceReport, RecordHoldsTheCardValuesOfTheWorkedRun) {
  CalculationRecord record;
  report::ReportState state;
  const LineData line = makeLine(catalogueLine());
  impedanceSections(line, InputSource::Catalogue, record, state);
  const SequenceImpedanceValues& results = record.sequenceImpedances;
  // Per-unit values of the worked run: 0.42588 + j1.66725 and 0.13677 + j0.37958.
  EXPECT_NEAR(results.r0PerUnit, 0.42588f, 6e-6f);
  EXPECT_NEAR(results.x0PerUnit, 1.66725f, 6e-6f);
  EXPECT_NEAR(results.r1PerUnit, 0.13677f, 6e-6f);
  EXPECT_NEAR(results.x1PerUnit, 0.37958f, 6e-6f);
  EXPECT_NEAR(results.Z012(2, 2).im, 4.134f, 6e-4f);
  EXPECT_EQ(report::realRowFormats(state).labelLineC, "('[C]abcvw = ( ' 44X,')')");
}

}  // namespace
}  // namespace torvela
