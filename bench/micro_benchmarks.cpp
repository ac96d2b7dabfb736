// Microbenchmarks of the record I/O and of one whole calculation, written
// against the statements of the unit table and the driver only, so that they
// keep measuring while the inside of those layers changes.
//
//   torvela_microbench [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "calc/calculation_record.h"
#include "calc/capacitances.h"
#include "calc/line_constants.h"
#include "calc/sequence_impedances.h"
#include "calc/series_impedance.h"
#include "driver/driver.h"
#include "linedata/input_paths.h"
#include "recordio/fixed_text.h"
#include "recordio/io.h"

namespace {

// Values of the sizes a report prints: small and large, negative, exact
// halves (ties), values that need asterisks in an F11.4 field.
constexpr std::array<float, 16> RealValues{0.157f,    -4.5f,    19.0f,  0.00625f,  1234.5678f, -0.333333f,
                                           2.598e-4f, 50.0f,    0.125f, -0.00005f, 6.02e7f,    3.14159f,
                                           -999.99f,  1.0e-12f, 17.45f, 0.5f};
constexpr std::array<int32_t, 8> IntegerValues{1, -7, 42, 999, -12345, 0, 8, 100000};

// The echo format of one conductor: ten edits of three kinds and two moves.
constexpr const char* ConductorEchoFormat = "(I2,F11.4,F11.4,F8.4,F8.3,F9.3,F8.3,5X,I3,6X,F6.3)";

// Eight F fields of one record under `format`, the values taken from the
// two halves of `values` in turn.
template <std::size_t RecordLength>
void editEightReals(benchmark::State& state, const char* format, const std::array<float, 16>& values) {
  rio::Io io;
  rio::FixedText<RecordLength> record;
  std::size_t at = 0;
  for (auto _ : state) {
    const float* v = &values[at];
    io.writeInternal(record, format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    benchmark::DoNotOptimize(record.bytes.data());
    at ^= 8;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 8);
}

void realEditing(benchmark::State& state) { editEightReals<88>(state, "(8F11.4)", RealValues); }
BENCHMARK(realEditing);

// The fields the reports print most: F7.4 .. F10.5, half of the values
// below one, a fifth negative, one too wide for its field.
constexpr std::array<float, 16> ReportFieldValues{0.1571f, -0.0042f, 12.75f,   0.9999f,  3.14159f, -48.2f,
                                                  0.00625f, 231.5f,  -0.3333f, 0.5f,     7.0f,     0.0731f,
                                                  -1.25f,   99.99f,  0.0002f,  1.0e6f};

void reportFieldEditing(benchmark::State& state) {
  editEightReals<66>(state, "(F7.4,F8.4,F9.3,F8.3,F7.3,F10.5,F8.4,F9.4)", ReportFieldValues);
}
BENCHMARK(reportFieldEditing);

void integerEditing(benchmark::State& state) {
  rio::Io io;
  rio::FixedText<56> record;
  const auto& v = IntegerValues;
  for (auto _ : state) {
    io.writeInternal(record, "(8I7)", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    benchmark::DoNotOptimize(record.bytes.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 8);
}
BENCHMARK(integerEditing);

// One short field under a format: the cost of finding the format program of
// a statement, with the least editing after it. The long format is passed as
// the literal of the program's kind, or as a text built at run time (the row
// formats of the matrices are built so); the shortest one for comparison.
enum class FormatText { Literal, BuiltAtRunTime };

void formatLookup(benchmark::State& state, const char* literal, FormatText kind) {
  rio::Io io;
  rio::FixedText<2> record;
  const std::string built(literal);
  const std::string_view format = kind == FormatText::Literal ? std::string_view(literal) : std::string_view(built);
  const int32_t code = 1;
  for (auto _ : state) {
    io.writeInternal(record, format, code);
    benchmark::DoNotOptimize(record.bytes.data());
  }
}
BENCHMARK_CAPTURE(formatLookup, longLiteral, ConductorEchoFormat, FormatText::Literal);
BENCHMARK_CAPTURE(formatLookup, longBuiltText, ConductorEchoFormat, FormatText::BuiltAtRunTime);
BENCHMARK_CAPTURE(formatLookup, shortest, "(I2)", FormatText::Literal);

// One conductor echo record, as the file reader writes it.
void formattedRecordInternal(benchmark::State& state) {
  rio::Io io;
  rio::FixedText<80> record;
  const int32_t code = 2;
  const int32_t bundle = 4;
  for (auto _ : state) {
    io.writeInternal(record, ConductorEchoFormat, code, 0.1172f, 1.108f, 0.0375f, -22.0f, 90.0f, 30.0f, bundle, 18.0f);
    benchmark::DoNotOptimize(record.bytes.data());
  }
}
BENCHMARK(formattedRecordInternal);

void formattedRecordToFile(benchmark::State& state) {
  rio::Io io;
  io.open(2, "/dev/null");
  const int32_t code = 2;
  const int32_t bundle = 4;
  for (auto _ : state) {
    io.write(2, ConductorEchoFormat, code, 0.1172f, 1.108f, 0.0375f, -22.0f, 90.0f, 30.0f, bundle, 18.0f);
  }
  io.close(2);
}
BENCHMARK(formattedRecordToFile);

// The rows the reports print most, by the planned way: a 3 x 3 impedance
// row of nine F fields between sign texts, and a row of three wider ones.
void reportRowsToFile(benchmark::State& state) {
  rio::Io io;
  io.open(2, "/dev/null");
  const rio::FixedText<2> plus("+j");
  const rio::FixedText<2> minus("-j");
  const auto& v = ReportFieldValues;
  for (auto _ : state) {
    io.write(2, "(9X,'[Z]abc = (',3(F7.3,A2,F7.3,' '),' )')", v[0], plus, v[1], v[2], minus, v[3], v[4], plus,
             v[5]);
    io.write(2, "(18X,'(',3(F9.4,3X),' )')", v[6], v[7], v[8]);
  }
  io.close(2);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 9);
}
BENCHMARK(reportRowsToFile);

// A double circuit with bundles of two and two ground wires, English units.
constexpr const char* DoubleCircuitLine =
    "BANCO DE PRUEBAS\r\n"
    "DOBLE TERNA, HACES DE DOS, DOS HILOS DE GUARDIA\r\n"
    "SISTEMA DE UNIDADES\r\n"
    "INGLES \r\n"
    "CANTIDAD DE CONDUCTORES\r\n"
    " 8\r\n"
    "CO   R     D       RMG     X       Y       FLECHA  N S\r\n"
    " 1  0.1172   1.108  0.0375   -22.0    90.0    30.0 2    18.0\r\n"
    " 2                           -25.0    70.0\r\n"
    " 3                           -22.0    50.0\r\n"
    " 1                            22.0    90.0\r\n"
    " 2                            25.0    70.0\r\n"
    " 3                            22.0    50.0\r\n"
    " 0   1.503   0.385 0.00208   -14.0   115.0    20.0 1\r\n"
    " 0                            14.0   115.0\r\n"
    "LONGITUD F1      F2      F3      FREC    KV      MVA\r\n"
    "    80.0   0.300   0.300   0.400    60.0   230.0   100.0\r\n"
    "RESISTIVIDAD DEL TERRENO\r\n"
    "   100.0\r\n";

// A folder of its own holding the line data file, removed at the end.
class LineFolder {
 public:
  LineFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvela-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
    std::FILE* file = std::fopen((path_ / "DOBLE.LAT").c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write the line data file");
    std::fputs(DoubleCircuitLine, file);
    std::fclose(file);
  }
  ~LineFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const char* name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Conductor records as line data files hold them: every field filled,
// blank fields, signs, fields cut by the record's end.
constexpr std::array<const char*, 8> ConductorRecords{
    " 1  0.1172   1.108  0.0375   -22.0    90.0    30.0 2    18.0",
    " 2                           -25.0    70.0",
    " 1  0.3146   1.043 0.03339  -4.921  59.055    44.3 2    13.8",
    " 2  0.3146   1.043 0.03339   0.000  72.178    44.3 2    13.8",
    " 0  2.4930    11.1  1.3540    0.00   30.50     7.2 1",
    " 3                           -10.00   14.50",
    " 0   1.503   0.385 0.00208   -14.0   115.0    20.0 1",
    " 1  0.1126   1.047 0.03369 -13.944  90.223    32.8 1",
};

// The conductor records of a line data file read one statement a record,
// as the file reader reads them; the file is opened again after its last.
void conductorRecordReading(benchmark::State& state) {
  const LineFolder folder;
  const std::string name = folder.file("RECORDS.LAT");
  constexpr int RecordsInFile = 4096;
  {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write the records");
    for (int k = 0; k < RecordsInFile; ++k) {
      std::fputs(ConductorRecords[static_cast<std::size_t>(k) % ConductorRecords.size()], file);
      std::fputs("\r\n", file);
    }
    std::fclose(file);
  }
  rio::Io io;
  std::array<float, 9> v{};
  int left = 0;
  for (auto _ : state) {
    if (left == 0) {
      io.close(1);
      io.open(1, name);
      left = RecordsInFile;
    }
    io.read(1, "(F2.0,6F8.3,F2.0,F8.3)", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    benchmark::DoNotOptimize(v.data());
    --left;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(conductorRecordReading);

// The double-circuit line of the folder read into run, its echo to the
// null device.
void readLine(const LineFolder& folder, torvela::Run& run) {
  run.io.open(1, folder.file("DOBLE.LAT"));
  run.io.open(2, "/dev/null");
  torvela::readLineDataFile(run.io, run.line);
  run.io.close(2);
}

// The calculation steps of a line read from a file, with the report going to
// the null device: everything of one case but the file system.
void wholeCalculation(benchmark::State& state) {
  const LineFolder folder;
  torvela::Run run;
  run.driver.source = torvela::InputSource::File;
  readLine(folder, run);
  for (auto _ : state) {
    run.io.open(2, "/dev/null");
    torvela::calculate(run);
    run.io.close(2);
  }
}
BENCHMARK(wholeCalculation);

// The calculation of the same line without its report: what of the case
// above is arithmetic.
void calculationAlone(benchmark::State& state) {
  const LineFolder folder;
  torvela::Run run;
  readLine(folder, run);
  for (auto _ : state) {
    torvela::calculateLine(run.line, run.results);
    benchmark::DoNotOptimize(run.results);
  }
}
BENCHMARK(calculationAlone);

// The steps of the calculation above one at a time, each on the results of
// the steps before it, as the whole calculation hands them on.
template <class Step>
void calculationStep(benchmark::State& state, Step step) {
  const LineFolder folder;
  torvela::Run run;
  readLine(folder, run);
  torvela::calculateLine(run.line, run.results);
  for (auto _ : state) {
    benchmark::DoNotOptimize(step(run.line, run.results));
  }
}

using torvela::CalculationRecord;
using torvela::LineData;
BENCHMARK_CAPTURE(calculationStep, seriesImpedances, [](const LineData& line, const CalculationRecord& r) {
  return torvela::seriesImpedances(line, r.units);
});
BENCHMARK_CAPTURE(calculationStep, sequenceImpedances, [](const LineData& line, const CalculationRecord& r) {
  return torvela::sequenceImpedanceValues(r.seriesImpedance.Zabcvw, line);
});
BENCHMARK_CAPTURE(calculationStep, capacitances, [](const LineData& line, const CalculationRecord& r) {
  return torvela::capacitanceValues(line, r.units);
});
BENCHMARK_CAPTURE(calculationStep, lineConstants, [](const LineData& line, const CalculationRecord& r) {
  return torvela::lineConstantValues(line, r.units, r.sequenceImpedances.Z012, r.capacitances.C012);
});

// One whole run of the driver on one line: banner, pause, choice 1, the
// file read, the calculation, the report written to a file that exists
// from the run before, choice 9; the console goes to the null device.
void driverOneLine(benchmark::State& state) {
  const LineFolder folder;
  const std::string script = folder.file("one_line.in");
  {
    std::FILE* file = std::fopen(script.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write the console script");
    std::fputs("\n1\nDOBLE\n9\n", file);
    std::fclose(file);
  }
  const int input = ::open(script.c_str(), O_RDONLY);
  const int output = ::open("/dev/null", O_WRONLY);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  for (auto _ : state) {
    ::lseek(input, 0, SEEK_SET);
    auto run = std::make_unique<torvela::Run>(rio::ConsoleStreams{input, output});
    benchmark::DoNotOptimize(torvela::runDriver(*run));
    run->io.closeAll();
  }
  std::filesystem::current_path(previous);
  ::close(input);
  ::close(output);
}
BENCHMARK(driverOneLine);

}  // namespace

BENCHMARK_MAIN();
