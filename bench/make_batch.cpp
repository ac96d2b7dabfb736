// Writes a reproducible batch of line data files and the console script that
// calculates them all in one run of the program.
//
//   torvela_make_batch DIR COUNT [SEED]
//
// DIR receives L00001.LAT ... (COUNT files) and batch.in: the answer to the
// pause, then menu choice 1 and the base name of each file, then choice 9.
// The same COUNT and SEED give the same bytes on every machine: the numbers
// come from a fixed integer generator, not from the library's distributions.
// The lines vary in units, circuits, ground wires, bundles, conductor types,
// tower shapes and line data, and every one of them can be calculated.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// splitmix64: small, fast and the same everywhere.
class Generator {
 public:
  explicit Generator(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // An integer in [low, high].
  int between(int low, int high) { return low + static_cast<int>(next() % static_cast<uint64_t>(high - low + 1)); }
  // A value in [low, high] on a grid of `step`, so that it is written exactly.
  double grid(double low, double high, double step) {
    const int steps = static_cast<int>((high - low) / step + 0.5);
    return low + step * between(0, steps);
  }
  bool chance(int percent) { return between(1, 100) <= percent; }

 private:
  uint64_t state_;
};

struct ConductorType {
  double resistance;  // per unit length
  double diameter;    // mm or inches
  double gmr;         // mm or feet
};

struct Placement {
  int code;
  double x;
  double y;
};

struct Line {
  bool english;
  int circuits;     // 1 or 2
  int groundWires;  // 0 to 2
  int bundle;       // sub-conductors per phase
  double spacing;   // m or inches
  ConductorType phase;
  ConductorType ground;
  double sag;
  double groundSag;
  std::vector<Placement> conductors;
};

std::string field(double value, int decimals, int width = 8) {
  char text[32];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

std::string code(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%2d", value);
  return text;
}

ConductorType phaseType(Generator& random, bool english) {
  const double diameterMm = random.grid(12.0, 40.0, 0.1);
  const double gmrMm = diameterMm * random.grid(0.36, 0.40, 0.001);
  const double ohmPerKm = random.grid(0.03, 0.40, 0.0001);
  if (english) return {ohmPerKm * 1.609, diameterMm / 25.4, gmrMm / 304.8};
  return {ohmPerKm, diameterMm, gmrMm};
}

ConductorType groundType(Generator& random, bool english) {
  const double diameterMm = random.grid(7.0, 14.0, 0.1);
  const double gmrMm = random.grid(0.01, 3.0, 0.001);
  const double ohmPerKm = random.grid(0.5, 4.5, 0.001);
  if (english) return {ohmPerKm * 1.609, diameterMm / 25.4, gmrMm / 304.8};
  return {ohmPerKm, diameterMm, gmrMm};
}

// Phase positions in metres: flat, triangular or vertical single circuits;
// double circuits as two vertical columns. Ground wires above everything.
void placeConductors(Generator& random, Line& line) {
  const double base = random.grid(10.0, 35.0, 0.5);
  const double width = random.grid(3.0, 12.0, 0.5);
  const double rise = random.grid(2.5, 8.0, 0.5);
  std::vector<Placement>& slots = line.conductors;
  double top = base;
  if (line.circuits == 2) {
    for (int side = -1; side <= 1; side += 2) {
      const double skew = random.grid(0.0, 2.0, 0.5);
      for (int phase = 1; phase <= 3; ++phase) {
        const double y = base + rise * (3 - phase);
        slots.push_back({phase, side * (width + skew * (phase == 2)), y});
        if (y > top) top = y;
      }
    }
  } else {
    switch (random.between(0, 2)) {
      case 0:  // flat
        for (int phase = 1; phase <= 3; ++phase) slots.push_back({phase, width * (phase - 2), base});
        break;
      case 1:  // triangle
        slots.push_back({1, -width / 2, base});
        slots.push_back({2, 0.0, base + rise});
        slots.push_back({3, width / 2, base});
        top = base + rise;
        break;
      default:  // vertical
        for (int phase = 1; phase <= 3; ++phase) slots.push_back({phase, width / 3, base + rise * (3 - phase)});
        top = base + 2 * rise;
        break;
    }
  }
  const double wireHeight = top + random.grid(3.0, 9.0, 0.5);
  const double wireSpan = random.grid(2.0, width + 4.0, 0.5);
  if (line.groundWires == 1) slots.push_back({0, 0.0, wireHeight});
  if (line.groundWires == 2) {
    slots.push_back({0, -wireSpan / 2, wireHeight});
    slots.push_back({0, wireSpan / 2, wireHeight});
  }
  if (line.english) {
    for (Placement& slot : slots) {
      slot.x /= 0.3048;
      slot.y /= 0.3048;
    }
  }
}

Line makeLine(Generator& random) {
  Line line;
  line.english = random.chance(40);
  line.circuits = random.chance(35) ? 2 : 1;
  line.groundWires = random.between(0, 2);
  const int bundles[] = {1, 1, 1, 2, 2, 3, 4};
  line.bundle = bundles[random.between(0, 6)];
  const double spacingM = random.grid(0.3, 0.6, 0.05);
  line.spacing = line.english ? spacingM / 0.0254 : spacingM;
  line.phase = phaseType(random, line.english);
  line.ground = groundType(random, line.english);
  const double sagM = random.grid(2.0, 15.0, 0.5);
  line.sag = line.english ? sagM / 0.3048 : sagM;
  line.groundSag = line.sag * 0.8;
  placeConductors(random, line);
  return line;
}

// One conductor record: the first conductor of each type gives all of its
// fields; later ones often leave the type blank to take the one before.
std::string conductorRecord(const Line& line, const Placement& slot, bool firstOfType, bool repeatType) {
  const bool ground = slot.code == 0;
  const ConductorType& type = ground ? line.ground : line.phase;
  const int decimals = line.english ? 3 : 2;
  std::string record = code(slot.code);
  if (firstOfType || !repeatType) {
    record +=
        field(type.resistance, 4) + field(type.diameter, line.english ? 3 : 1) + field(type.gmr, line.english ? 5 : 4);
  } else {
    record += std::string(24, ' ');
  }
  record += field(slot.x, decimals) + field(slot.y, decimals);
  if (firstOfType || !repeatType) {
    const int bundle = ground ? 1 : line.bundle;
    record += field(ground ? line.groundSag : line.sag, 1) + code(bundle);
    if (bundle > 1) record += field(line.spacing, line.english ? 1 : 3);
  }
  return record;
}

// Line data of a plausible line: the length goes with the voltage, and the
// base power is mostly the usual one; a few values still overflow their
// fields in the report, as they do in real batches.
std::string lineDataRecord(Generator& random, bool english) {
  const double voltages[] = {0, 33, 66, 132, 138, 220, 230, 345, 400, 500};
  const double voltage = voltages[random.between(0, 9)];
  const double nominal = voltage == 0 ? 132 : voltage;
  const double longest = nominal < 100 ? 60.0 : nominal < 300 ? 250.0 : 400.0;
  const double lengthKm = random.grid(1.0, longest, 0.5);
  std::string record = field(english ? lengthKm / 1.609 : lengthKm, 2);
  if (random.chance(50)) {
    record += std::string(24, ' ');  // equal transposition
  } else {
    const double first = random.grid(0.15, 0.5, 0.01);
    const double second = random.grid(0.15, 0.85 - first, 0.01);
    record += field(first, 3) + field(second, 3) + field(1.0 - first - second, 3);
  }
  const int frequencies[] = {0, 50, 60};
  const int frequency = frequencies[random.between(0, 2)];
  record += frequency == 0 ? std::string(8, ' ') : field(frequency, 1);
  record += voltage == 0 ? std::string(8, ' ') : field(voltage, 1);
  const double powers[] = {0, 0, 100, 100, 100, 50, 200, 250, 500, 1000};
  const double power = random.chance(95) ? powers[random.between(0, 8)] : powers[9];
  if (power != 0) record += field(power, 1);
  return record;
}

std::string lineDataFile(Generator& random, int number) {
  const Line line = makeLine(random);
  std::vector<std::string> records;
  char caseText[96];
  std::snprintf(caseText, sizeof caseText, "RED DE PRUEBA - CASO %05d", number);
  records.push_back(caseText);
  std::snprintf(caseText, sizeof caseText, "LINEA %s TERNA, %d HILO(S) DE GUARDIA, HAZ DE %d",
                line.circuits == 2 ? "DOBLE" : "SIMPLE", line.groundWires, line.bundle);
  records.push_back(caseText);
  records.push_back("SISTEMA DE UNIDADES");
  records.push_back(line.english ? "INGLES " : "METRICO");
  records.push_back("CANTIDAD DE CONDUCTORES");
  records.push_back(code(static_cast<int>(line.conductors.size())));
  records.push_back("CO   R     D       RMG     X       Y       FLECHA  N S");
  const bool repeatType = random.chance(70);
  bool phaseSeen = false;
  bool groundSeen = false;
  for (const Placement& slot : line.conductors) {
    bool& seen = slot.code == 0 ? groundSeen : phaseSeen;
    records.push_back(conductorRecord(line, slot, !seen, repeatType));
    seen = true;
  }
  records.push_back("LONGITUD F1      F2      F3      FREC    KV      MVA");
  records.push_back(lineDataRecord(random, line.english));
  records.push_back("RESISTIVIDAD DEL TERRENO");
  records.push_back(field(random.grid(10.0, 2000.0, 10.0), 1));
  std::string text;
  for (const std::string& record : records) text += record + "\r\n";
  return text;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fputs("usage: torvela_make_batch DIR COUNT [SEED]\n", stderr);
    return 64;
  }
  const std::string directory = argv[1];
  const int count = std::atoi(argv[2]);
  const uint64_t seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 20120;
  if (count < 1 || count > 99999) {
    std::fputs("torvela_make_batch: COUNT must be 1 to 99999\n", stderr);
    return 64;
  }
  Generator random(seed);
  std::string script = "\n";
  for (int number = 1; number <= count; ++number) {
    char name[16];
    std::snprintf(name, sizeof name, "L%05d", number);
    if (!writeFile(directory + "/" + name + ".LAT", lineDataFile(random, number))) {
      std::perror((directory + "/" + name + ".LAT").c_str());
      return 1;
    }
    script += "1\n" + std::string(name) + "\n";
  }
  script += "9\n";
  if (!writeFile(directory + "/batch.in", script)) {
    std::perror((directory + "/batch.in").c_str());
    return 1;
  }
  return 0;
}
