#include "companion/tower_drawing.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "companion/line_units.h"
#include "companion/svg_number.h"
#include "recordio/cp437.h"
#include "recordio/fast_paths.h"

namespace torvela::datos {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double LeftMargin = 80;
constexpr double RightMargin = 230;
constexpr double TopMargin = 92;
constexpr double BottomMargin = 64;
constexpr double MaxPlotWidth = 680;
constexpr double MaxPlotHeight = 600;
constexpr double MinCanvasWidth = 960;
// The narrower side of the plot at least, so that a tall or wide tower
// keeps room for its ticks and labels.
constexpr double MinPlotSide = 320;
constexpr double NoteLineHeight = 17;
// Screen radius of the largest bundle circle once enlarged.
constexpr double BundleScreenRadius = 22;
constexpr double MarkerRadius = 6;
constexpr double MinSubconductorRadius = 3.5;
constexpr double SmallestMarkerRadius = 1.5;

const char* const GroundWireColour = "#000000";
const char* const PhaseColours[2][3] = {{"#c62828", "#a67c00", "#1565c0"}, {"#ef6c00", "#2e7d32", "#7b1fa2"}};

// Length of the valid UTF-8 sequence at text[at], 0 when there is none.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The bytes XML takes as they stand: ASCII, no control character, no markup.
constexpr std::array<bool, 256> PlainXmlBytes = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x80; ++byte) plain[static_cast<std::size_t>(byte)] = true;
  for (const char c : {'&', '<', '>', '"'}) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}();

bool isPlainXml(std::string_view text) {
  for (const char c : text) {
    if (!PlainXmlBytes[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

// A number with 0 to 3 decimals for a Pen.
struct Fixed {
  double value;
  int decimals;
};

// Writes into room made ahead (SvgText::pen): pieces of text, numbers with
// 2 decimals or as Fixed, one after the other.
class Pen {
 public:
  explicit Pen(char* at) : at_(at) {}

  // A piece of fixed text, copied by its known length.
  template <std::size_t Size>
  Pen& operator<<(const char (&piece)[Size]) {
    std::memcpy(at_, piece, Size - 1);
    at_ += Size - 1;
    return *this;
  }
  Pen& operator<<(std::string_view piece) {
    std::memcpy(at_, piece.data(), piece.size());
    at_ += piece.size();
    return *this;
  }
  Pen& operator<<(char c) {
    *at_++ = c;
    return *this;
  }
  Pen& operator<<(int value) {
    at_ = std::to_chars(at_, at_ + IntegerRoom, value).ptr;
    return *this;
  }
  Pen& operator<<(double value) {
    at_ = writeNumber(at_, value, 2);
    return *this;
  }
  Pen& operator<<(Fixed number) {
    at_ = writeNumber(at_, number.value, number.decimals);
    return *this;
  }

  char* end() const { return at_; }

  static constexpr std::size_t IntegerRoom = 12;

 private:
  char* at_;
};

// The drawing's text as it is written: pieces and numbers put together in
// a stage on hand, which goes to the text by one append when it fills (a
// text filled in place would first be cleared, a byte at a time).
class SvgText {
 public:
  explicit SvgText(std::size_t expected) { text_.reserve(expected); }

  // A pen for `numbers` numbers (or integers) and `characters` of text,
  // the room for them made at once; `put` takes what it wrote.
  Pen pen(std::size_t numbers, std::size_t characters) {
    const std::size_t length = numbers * NumberRoom + characters;
    assert(length <= StageSize);
    if (StageSize - staged_ < length) flush();
    limit_ = staged_ + length;
    return Pen(stage_ + staged_);
  }
  void put(const Pen& pen) {
    staged_ = static_cast<std::size_t>(pen.end() - stage_);
    assert(staged_ <= limit_);
  }

  void add(std::string_view piece) {
    if (piece.size() > StageSize / 2) {
      flush();
      text_ += piece;
      return;
    }
    Pen written = pen(0, piece.size());
    written << piece;
    put(written);
  }
  void number(double value, int decimals) {
    if (decimals < 0 || decimals > 3) {
      std::string exact;
      appendExactNumber(exact, value, decimals);
      return add(exact);
    }
    Pen written = pen(1, 0);
    written << Fixed{value, decimals};
    put(written);
  }

  // Text for XML character data and attributes; control characters, which
  // XML does not allow, become blanks, and bytes that are not UTF-8 (a file
  // name can hold any) the replacement character.
  void escaped(std::string_view text) {
    // Fast path: 4 K of the 76 K instructions of a drawing, whose texts are nearly all plain ASCII.
    if (!TORVELA_PLAIN && isPlainXml(text)) return add(text);
    constexpr std::size_t Chunk = 256;
    for (std::size_t at = 0; at < text.size();) {
      // A byte becomes at most 6 ("&quot;"), a sequence begun in the chunk
      // at most its own length.
      Pen written = pen(0, 6 * Chunk);
      for (const std::size_t stop = std::min(text.size(), at + Chunk); at < stop;) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length != 1) {
          written << (length == 0 ? std::string_view("\xEF\xBF\xBD") : text.substr(at, length));
          at += std::max<std::size_t>(length, 1);
          continue;
        }
        const char c = text[at++];
        switch (c) {
          case '&':
            written << "&amp;";
            break;
          case '<':
            written << "&lt;";
            break;
          case '>':
            written << "&gt;";
            break;
          case '"':
            written << "&quot;";
            break;
          default:
            written << (static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
        }
      }
      put(written);
    }
  }

  std::string take() {
    flush();
    return std::move(text_);
  }

 private:
  static constexpr std::size_t StageSize = 4096;

  void flush() {
    text_.append(stage_, staged_);
    staged_ = 0;
  }

  std::string text_;
  char stage_[StageSize];
  std::size_t staged_ = 0;
  std::size_t limit_ = 0;
};

// A value as it reads best in a note: at most three decimals, no trailing zeros.
std::string noteNumber(double value) {
  std::string text;
  appendNumber(text, value, 3);
  while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) text.pop_back();
  return text;
}

std::string numberText(double value, int decimals) {
  std::string text;
  appendNumber(text, value, decimals);
  return text;
}

// One conductor as drawn, in the line's position units.
struct DrawnConductor {
  int slot;
  SlotRole role;
  double x;
  double height;
  int subconductors;
  double spacing;       // between neighbouring sub-conductors
  float spacingAsRead;  // in the input unit of spacings
  double bundleRadius;  // of the circle the sub-conductors stand on
  double diameter;
  const char* colour;
};

std::vector<DrawnConductor> drawnConductors(const LineData& line) {
  const double divisor = unitLabels(line.unitSystem).inputDivisor;
  const bool english = line.unitSystem == UnitSystem::English;
  std::vector<DrawnConductor> conductors;
  conductors.reserve(static_cast<std::size_t>(std::max(std::min(line.conductorCount, MaxConductors), 0)));
  for (int slot = 1; slot <= std::min(line.conductorCount, MaxConductors); ++slot) {
    const ConductorRecord& c = line.slotConductors[slot - 1];
    DrawnConductor drawn{slot,
                         slotRole(line, slot),
                         line.slotX[slot - 1],
                         line.slotHeight[slot - 1],
                         std::max(c.subconductors, 1),
                         english ? c.spacing / 12.0 : c.spacing,
                         c.spacing,
                         0,
                         c.outerDiameter / divisor,
                         GroundWireColour};
    if (drawn.subconductors > 1) drawn.bundleRadius = drawn.spacing / (2 * std::sin(Pi / drawn.subconductors));
    if (!drawn.role.groundWire) drawn.colour = PhaseColours[drawn.role.circuit == 2][(slot - 1) % 3];
    conductors.push_back(drawn);
  }
  return conductors;
}

// Ticks on one axis: a step of 1, 2 or 5 times a power of ten and the
// axis range, widened by whole steps where no step gives enough ticks.
struct AxisTicks {
  double low;
  double high;
  double step;
};

constexpr int FewestTicks = 5;
constexpr int MostTicks = 8;

int tickCount(double low, double high, double step) {
  return static_cast<int>(std::floor(high / step + 1e-9) - std::ceil(low / step - 1e-9)) + 1;
}

// The next smaller step of the 1-2-5 series.
double smallerStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double factor = step / power;
  return factor > 4.5 ? 2 * power : factor > 1.5 ? power : power / 2;
}

AxisTicks axisTicks(double low, double high) {
  double larger = std::pow(10.0, std::ceil(std::log10(high - low)));
  for (double step = larger;; step = smallerStep(step)) {
    const int count = tickCount(low, high, step);
    if (count >= FewestTicks && count <= MostTicks) return {low, high, step};
    if (count > MostTicks) break;
    larger = step;
  }
  // Between two steps: the larger one, with the range grown a step at a
  // time on alternate sides.
  for (bool top = true; tickCount(low, high, larger) < FewestTicks; top = !top) {
    if (top) {
      high = (std::floor(high / larger + 1e-9) + 1) * larger;
    } else {
      low = (std::ceil(low / larger - 1e-9) - 1) * larger;
    }
  }
  return {low, high, larger};
}

int tickDecimals(double step) { return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9))); }

// The round enlargements of bundles, from the largest down: 1, 2 or 5 times
// a power of ten.
double roundAtMost(double wanted) {
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  for (const double factor : {5.0, 2.0, 1.0}) {
    if (factor * power <= wanted) return factor * power;
  }
  return power;
}

// A screen point.
struct Point {
  double x;
  double y;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The box a label takes, around its centre.
struct LabelBox {
  Point centre;
  double halfWidth;
  double halfHeight;

  bool overlaps(const LabelBox& other) const {
    return std::fabs(centre.x - other.centre.x) < halfWidth + other.halfWidth &&
           std::fabs(centre.y - other.centre.y) < halfHeight + other.halfHeight;
  }
  // Whether the box comes within `radius` of `point`.
  bool reaches(Point point, double radius) const {
    const double dx = std::max(std::fabs(point.x - centre.x) - halfWidth, 0.0);
    const double dy = std::max(std::fabs(point.y - centre.y) - halfHeight, 0.0);
    // The distance is at least the larger of the two: most boxes are out
    // of reach by one of them alone.
    if (dx >= radius || dy >= radius) return false;
    return std::hypot(dx, dy) < radius;
  }
};

constexpr double LabelFontSize = 14;
// From a label's centre down to its baseline, for the font size above.
constexpr double LabelBaselineDrop = 5;
constexpr double LabelGap = 4;
constexpr double RingGap = 5;
constexpr double NoteCharacterWidth = 6.8;
constexpr double BannerCharacterWidth = 8.4;

// The directions a label may stand in from its conductor, in the order they
// are tried: to the right first, as a reader expects.
constexpr std::array<Point, 8> LabelDirections{
    {{1, -0.6}, {1, 0}, {-1, -0.6}, {-1, 0}, {0, -1}, {1, 0.6}, {-1, 0.6}, {0, 1}}};
constexpr std::array<double, 6> LabelReaches{1, 1.7, 2.6, 4, 6, 9};

// The directions above made of length 1.
const std::array<Point, LabelDirections.size()>& unitLabelDirections() {
  static const std::array<Point, LabelDirections.size()> units = [] {
    std::array<Point, LabelDirections.size()> made{};
    for (std::size_t k = 0; k < LabelDirections.size(); ++k) {
      const double norm = std::hypot(LabelDirections[k].x, LabelDirections[k].y);
      made[k] = {LabelDirections[k].x / norm, LabelDirections[k].y / norm};
    }
    return made;
  }();
  return units;
}

const char* severityColour(Severity severity) {
  return severity == Severity::Error ? "#c62828" : severity == Severity::Warning ? "#e65100" : "#455a64";
}

// A text cut into lines of at most `width` characters, at blanks where it can.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (rest.size() > width) {
    std::size_t cut = rest.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  lines.emplace_back(rest);
  return lines;
}

class Drawing {
 public:
  Drawing(const LineData& line, std::string_view sourceName, const CheckFindings& findings, std::string_view failure)
      : line_(line),
        sourceName_(sourceName),
        units_(lineUnits(line)),
        conductors_(drawnConductors(line)),
        findings_(findings),
        failure_(failure) {
    fitPlot();
    placeOnScreen();
  }

  std::string svg() {
    labelsPlaced_.clear();
    header();
    title();
    grid();
    ground();
    axes();
    for (const DrawnConductor& c : conductors_) conductor(c);
    legend();
    notes();
    out_.add("</svg>\n");
    return out_.take();
  }

 private:
  static bool isDrawn(const DrawnConductor& c) { return std::isfinite(c.x) && std::isfinite(c.height); }

  void fitPlot() {
    double xMin = 0, xMax = 0, yMax = 0, yMin = 0;
    bool first = true;
    for (const DrawnConductor& c : conductors_) {
      if (!isDrawn(c)) continue;
      xMin = first ? c.x : std::min(xMin, c.x);
      xMax = first ? c.x : std::max(xMax, c.x);
      yMax = std::max(yMax, c.height);
      yMin = std::min(yMin, c.height);
      first = false;
    }
    const double span = std::max({xMax - xMin, yMax - yMin, 1.0});
    const double pad = 0.15 * span;
    double xLow = xMin - pad, xHigh = xMax + pad, yLow = yMin - 0.06 * span, yHigh = yMax + pad;
    // A narrow axis is widened about its middle, so that its tick labels
    // and the conductors' labels have room.
    const double roughScale = std::min(MaxPlotWidth / (xHigh - xLow), MaxPlotHeight / (yHigh - yLow));
    const double widen = std::max(MinPlotSide / roughScale - (xHigh - xLow), 0.0) / 2;
    xLow -= widen;
    xHigh += widen;
    const double raise = std::max(MinPlotSide / roughScale - (yHigh - yLow), 0.0);
    yHigh += raise;
    xTicks_ = axisTicks(xLow, xHigh);
    yTicks_ = axisTicks(yLow, yHigh);
    scale_ = std::min(MaxPlotWidth / (xTicks_.high - xTicks_.low), MaxPlotHeight / (yTicks_.high - yTicks_.low));
    plotWidth_ = (xTicks_.high - xTicks_.low) * scale_;
    plotHeight_ = (yTicks_.high - yTicks_.low) * scale_;
    measureRooms();
    enlargement_ = bundleEnlargement();
    canvasWidth_ = std::max(MinCanvasWidth, LeftMargin + plotWidth_ + RightMargin);
    noteLines_ = noteLines();
    bannerLines_ = bannerLines();
    top_ = TopMargin + (bannerLines_.empty() ? 0 : 8) + NoteLineHeight * static_cast<double>(bannerLines_.size());
    canvasHeight_ = top_ + plotHeight_ + BottomMargin + NoteLineHeight * static_cast<double>(noteLines_.size()) + 12;
  }

  double screenX(double x) const { return LeftMargin + (x - xTicks_.low) * scale_; }
  double screenY(double y) const { return top_ + (yTicks_.high - y) * scale_; }
  Point screenPoint(const DrawnConductor& c) const { return {screenX(c.x), screenY(c.height)}; }
  double bottom() const { return top_ + plotHeight_; }

  // ---- sizes on the screen

  // Half the screen distance to the nearest other conductor, less a pixel:
  // what a conductor may take without touching its neighbour's share.
  double room(const DrawnConductor& c) const { return rooms_[static_cast<std::size_t>(&c - conductors_.data())]; }

  // The rooms of all conductors, once the scale is known.
  void measureRooms() {
    rooms_.clear();
    rooms_.reserve(conductors_.size());
    for (const DrawnConductor& c : conductors_) {
      double nearest = INFINITY;
      for (const DrawnConductor& other : conductors_) {
        if (&other != &c && isDrawn(other)) nearest = std::min(nearest, distance(screenPoint(c), screenPoint(other)));
      }
      rooms_.push_back(nearest / 2 - 1);
    }
  }

  // A marker as large as it is meant to be, smaller where neighbours are
  // close, but never too small to see.
  double markerRadius(const DrawnConductor& c, double wanted) const {
    return std::min(wanted, std::max(room(c), SmallestMarkerRadius));
  }

  double bundleScreenRadius(const DrawnConductor& c, double enlargement) const {
    return c.bundleRadius * enlargement * scale_;
  }
  double trueSubconductorRadius(const DrawnConductor& c, double enlargement) const {
    return c.diameter / 2 * enlargement * scale_;
  }
  double subconductorRadius(const DrawnConductor& c, double enlargement) const {
    const double visible = std::min(MinSubconductorRadius, room(c) - bundleScreenRadius(c, enlargement));
    return std::max(trueSubconductorRadius(c, enlargement), visible);
  }
  // How far from its centre a conductor is drawn.
  double drawnRadius(const DrawnConductor& c, double enlargement) const {
    if (c.role.groundWire) return markerRadius(c, MarkerRadius + 1);
    if (c.subconductors == 1) return markerRadius(c, MarkerRadius);
    return bundleScreenRadius(c, enlargement) + subconductorRadius(c, enlargement);
  }

  // Whether a bundle drawn with this enlargement, its sub-conductors large
  // enough to see, goes beyond its share of the room to its nearest
  // neighbour.
  bool bundleReachesNeighbour(double enlargement) const {
    return std::any_of(conductors_.begin(), conductors_.end(), [&](const DrawnConductor& c) {
      return c.subconductors > 1 && isDrawn(c) &&
             bundleScreenRadius(c, enlargement) +
                     std::max(trueSubconductorRadius(c, enlargement), SmallestMarkerRadius) >
                 room(c);
    });
  }

  // The enlargement of the bundles: a round number that draws the largest
  // one about BundleScreenRadius across, lowered until no bundle reaches
  // its neighbour, never below 1.
  double bundleEnlargement() const {
    double largest = 0;
    for (const DrawnConductor& c : conductors_) largest = std::max(largest, c.bundleRadius);
    if (largest <= 0 || !std::isfinite(largest)) return 1;
    const double wanted = BundleScreenRadius / (largest * scale_);
    if (wanted <= 1) return 1;
    double enlargement = roundAtMost(wanted);
    while (enlargement > 1 && bundleReachesNeighbour(enlargement)) enlargement = roundAtMost(enlargement * 0.99);
    return std::max(enlargement, 1.0);
  }

  // What the drawing of each conductor uses again and again, once the plot
  // has its place: where it is, how far its outline reaches, its ring.
  void placeOnScreen() {
    points_.clear();
    outlines_.clear();
    severities_.clear();
    points_.reserve(conductors_.size());
    outlines_.reserve(conductors_.size());
    severities_.reserve(conductors_.size());
    for (const DrawnConductor& c : conductors_) {
      points_.push_back(screenPoint(c));
      severities_.push_back(findingOf(c.slot));
      outlines_.push_back(drawnRadius(c, enlargement_) + (severities_.back() ? RingGap + 1 : 0));
    }
    for (std::size_t k = 0; k < caseTexts_.size(); ++k) caseTexts_[k] = rio::toUtf8(line_.caseTexts[k].trimmed());
    labelsPlaced_.reserve(conductors_.size());
  }

  std::size_t indexOf(const DrawnConductor& c) const { return static_cast<std::size_t>(&c - conductors_.data()); }

  // ---- output

  void header() {
    Pen pen = out_.pen(4, 256);
    pen << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << Fixed{canvasWidth_, 0}
        << "\" height=\"" << Fixed{canvasHeight_, 0} << "\" viewBox=\"0 0 " << Fixed{canvasWidth_, 0} << ' '
        << Fixed{canvasHeight_, 0} << "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\">\n<title>";
    out_.put(pen);
    out_.escaped(caseTexts_[0]);
    out_.add(" - ");
    out_.escaped(caseTexts_[1]);
    out_.add("</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
  }

  // "<text x="X" y="Y" ATTRIBUTES>": the content and endText follow.
  void startText(double x, double y, std::string_view attributes) {
    Pen pen = out_.pen(2, 32 + attributes.size());
    pen << "<text x=\"" << x << "\" y=\"" << y << "\" " << attributes << '>';
    out_.put(pen);
  }
  void endText() { out_.add("</text>\n"); }

  void text(double x, double y, std::string_view content, std::string_view attributes) {
    Pen pen = out_.pen(2, 48 + attributes.size() + content.size());
    pen << "<text x=\"" << x << "\" y=\"" << y << "\" " << attributes << '>' << content << "</text>\n";
    out_.put(pen);
  }
  void escapedText(double x, double y, std::string_view content, std::string_view attributes) {
    startText(x, y, attributes);
    out_.escaped(content);
    endText();
  }

  void title() {
    escapedText(LeftMargin, 30, caseTexts_[0], "font-size=\"18\" font-weight=\"bold\"");
    escapedText(LeftMargin, 54, caseTexts_[1], "font-size=\"15\"");
    startText(LeftMargin, 76, "font-size=\"12\" fill=\"#444444\"");
    out_.escaped(sourceName_);
    out_.add(" \xE2\x80\x94 ");
    out_.escaped(rio::toUtf8(line_.unitSystemName.trimmed()));
    out_.add(", cross-section to scale, positions in ");
    out_.add(units_.position);
    endText();
    double y = TopMargin + 6;
    for (const std::string& banner : bannerLines_) {
      escapedText(LeftMargin, y, banner,
                  "class=\"not-calculated\" font-size=\"13\" font-weight=\"bold\" fill=\"#c62828\"");
      y += NoteLineHeight;
    }
  }

  // "<line x1=... y2="Y2" ": its other attributes and "/>" follow.
  static void startLine(Pen& pen, double x1, double y1, double x2, double y2) {
    pen << "<line x1=\"" << x1 << "\" y1=\"" << y1 << "\" x2=\"" << x2 << "\" y2=\"" << y2 << "\" ";
  }

  void line(double x1, double y1, double x2, double y2, std::string_view attributes) {
    Pen pen = out_.pen(4, 48 + attributes.size());
    startLine(pen, x1, y1, x2, y2);
    pen << attributes << "/>\n";
    out_.put(pen);
  }

  void grid() {
    out_.add("<g font-size=\"12\" fill=\"#222222\">\n");
    const int xDecimals = tickDecimals(xTicks_.step);
    for (double x = std::ceil(xTicks_.low / xTicks_.step - 1e-9) * xTicks_.step;
         x <= xTicks_.high + 1e-9 * xTicks_.step; x += xTicks_.step) {
      const double at = screenX(x);
      line(at, top_, at, bottom(), "stroke=\"#dddddd\" stroke-width=\"1\"");
      line(at, bottom(), at, bottom() + 5, "stroke=\"#222222\" stroke-width=\"1\"");
      startText(at, bottom() + 19, "class=\"tick-x\" text-anchor=\"middle\"");
      out_.number(x, xDecimals);
      endText();
    }
    const int yDecimals = tickDecimals(yTicks_.step);
    for (double y = std::ceil(yTicks_.low / yTicks_.step - 1e-9) * yTicks_.step;
         y <= yTicks_.high + 1e-9 * yTicks_.step; y += yTicks_.step) {
      const double at = screenY(y);
      line(LeftMargin, at, LeftMargin + plotWidth_, at, "stroke=\"#dddddd\" stroke-width=\"1\"");
      line(LeftMargin - 5, at, LeftMargin, at, "stroke=\"#222222\" stroke-width=\"1\"");
      startText(LeftMargin - 8, at + 4, "class=\"tick-y\" text-anchor=\"end\"");
      out_.number(y, yDecimals);
      endText();
    }
    out_.add("</g>\n");
  }

  // The ground line and, below it, hatching at 45 degrees cut at the frame.
  void ground() {
    const double y = screenY(0);
    const double right = LeftMargin + plotWidth_;
    const double depth = bottom() - y;
    out_.add("<g id=\"hatching\" stroke=\"#6d4c41\" stroke-width=\"1\">\n");
    for (double x = LeftMargin + 4; x < right + depth; x += 10) {
      // From (x, y) down to the left; the part outside the frame is left out.
      const double startX = std::min(x, right);
      const double startY = y + (x - startX);
      const double endX = std::max(x - depth, LeftMargin);
      const double endY = y + (x - endX);
      if (startY < endY) line(startX, startY, endX, endY, "");
    }
    out_.add("</g>\n");
    line(LeftMargin, y, right, y, "id=\"ground\" stroke=\"#6d4c41\" stroke-width=\"3\"");
    text(LeftMargin + 6, y - 6, "ground", "font-size=\"12\" fill=\"#6d4c41\"");
  }

  void axes() {
    const std::string_view position = units_.position;
    const double middle = top_ + plotHeight_ / 2;
    Pen pen = out_.pen(7, 400 + 2 * position.size());
    pen << "<rect id=\"frame\" x=\"" << LeftMargin << "\" y=\"" << top_ << "\" width=\"" << plotWidth_ << "\" height=\""
        << plotHeight_ << "\" fill=\"none\" stroke=\"#222222\" stroke-width=\"1\"/>\n";
    pen << "<text x=\"" << LeftMargin + plotWidth_ / 2 << "\" y=\"" << bottom() + 40
        << "\" font-size=\"13\" text-anchor=\"middle\">horizontal position x (" << position << ")</text>\n";
    pen << "<text x=\"" << 24.0 << "\" y=\"" << middle
        << "\" font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 24 " << middle << ")\">height ("
        << position << ")</text>\n";
    out_.put(pen);
  }

  // "<circle cx=... r="R" ": its other attributes and "/>" follow.
  static void startCircle(Pen& pen, double x, double y, double r) {
    pen << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << r << "\" ";
  }

  // The worst severity of the findings about a slot, if any.
  std::optional<Severity> findingOf(int slot) const {
    std::optional<Severity> worst;
    for (const CheckFinding& finding : findings_) {
      if (finding.severity == Severity::Note) continue;
      if (std::find(finding.slots.begin(), finding.slots.end(), slot) == finding.slots.end()) continue;
      if (!worst || finding.severity < *worst) worst = finding.severity;
    }
    return worst;
  }

  // How far from its centre a conductor is drawn, its ring included.
  double outline(const DrawnConductor& c) const { return outlines_[indexOf(c)]; }

  // A conductor is a group placed at its position; its parts are drawn
  // around the group's origin.
  void conductor(const DrawnConductor& c) {
    if (!isDrawn(c)) return;
    const Point at = points_[indexOf(c)];
    const std::string_view colour = c.colour;
    Pen pen = out_.pen(9, 400);
    pen << "<g id=\"slot" << c.slot << "\" transform=\"translate(" << at.x << ' ' << at.y << ")\">\n";
    if (c.role.groundWire) {
      const double r = drawnRadius(c, enlargement_);
      pen << "<path d=\"M 0 -" << r << " L " << r << " 0 L 0 " << r << " L -" << r << " 0 Z\" fill=\"#000000\"/>\n";
    } else if (c.subconductors == 1) {
      startCircle(pen, 0, 0, drawnRadius(c, enlargement_));
      pen << "fill=\"" << colour << "\" stroke=\"#000000\" stroke-width=\"0.8\"/>\n";
    }
    out_.put(pen);
    if (!c.role.groundWire && c.subconductors != 1) bundle(c);
    if (const std::optional<Severity> severity = severities_[indexOf(c)]) {
      Pen ring = out_.pen(3, 128);
      startCircle(ring, 0, 0, drawnRadius(c, enlargement_) + RingGap);
      ring << "class=\"ring\" fill=\"none\" stroke=\"" << std::string_view(severityColour(*severity))
           << "\" stroke-width=\"2\"/>\n";
      out_.put(ring);
    }
    label(c, at);
    out_.add("</g>\n");
  }

  // Whether a label centred at `centre` stands nearer its own conductor
  // than any other (conductors at one place aside), clear of the other
  // labels and of every conductor, inside the frame.
  bool labelFits(const DrawnConductor& own, const LabelBox& box, bool insideFrame) const {
    if (insideFrame &&
        !(box.centre.x - box.halfWidth >= LeftMargin && box.centre.x + box.halfWidth <= LeftMargin + plotWidth_ &&
          box.centre.y - box.halfHeight >= top_ && box.centre.y + box.halfHeight <= bottom())) {
      return false;
    }
    for (const LabelBox& placed : labelsPlaced_) {
      if (box.overlaps(placed)) return false;
    }
    const Point ownAt = points_[indexOf(own)];
    const double ownDistance = distance(box.centre, ownAt);
    for (std::size_t k = 0; k < conductors_.size(); ++k) {
      const DrawnConductor& other = conductors_[k];
      if (!isDrawn(other)) continue;
      const Point otherAt = points_[k];
      const bool isOwn = &other == &own;
      if (box.reaches(otherAt, outlines_[k] + (isOwn ? 0 : LabelGap))) return false;
      if (isOwn) continue;
      // The distance to the other is at least the larger of its two parts:
      // mostly enough to see that it lies farther than the own one.
      if (std::max(std::fabs(box.centre.x - otherAt.x), std::fabs(box.centre.y - otherAt.y)) > ownDistance + 1) {
        continue;
      }
      if (ownDistance + 1 >= distance(box.centre, otherAt) && distance(ownAt, otherAt) > 0.5) return false;
    }
    return true;
  }

  // The label's box: near its conductor where there is room, farther out
  // along a leader line where there is not.
  LabelBox labelPlace(const DrawnConductor& c, Point at, std::size_t characters) {
    const double halfWidth = 4.6 * static_cast<double>(characters) + 1;
    const double halfHeight = 8;
    const std::array<Point, LabelDirections.size()>& directions = unitLabelDirections();
    // How far the box stands off in each direction at the nearest reach.
    std::array<double, LabelDirections.size()> clearances{};
    for (std::size_t k = 0; k < directions.size(); ++k) {
      clearances[k] =
          outline(c) + LabelGap +
          std::min(halfWidth / std::fabs(directions[k].x + 1e-9), halfHeight / std::fabs(directions[k].y + 1e-9));
    }
    for (const bool insideFrame : {true, false}) {
      for (const double reach : LabelReaches) {
        for (std::size_t k = 0; k < directions.size(); ++k) {
          const double along = clearances[k] * reach;
          const LabelBox box{{at.x + directions[k].x * along, at.y + directions[k].y * along}, halfWidth, halfHeight};
          if (labelFits(c, box, insideFrame)) return box;
        }
      }
    }
    // Conductors at one place: the labels one below the other.
    LabelBox box{{at.x + outline(c) + LabelGap + halfWidth, at.y}, halfWidth, halfHeight};
    for (bool moved = true; moved;) {
      moved = false;
      for (const LabelBox& placed : labelsPlaced_) {
        if (box.overlaps(placed)) {
          box.centre.y = placed.centre.y + 2 * halfHeight;
          moved = true;
        }
      }
    }
    return box;
  }

  void label(const DrawnConductor& c, Point at) {
    const LabelBox box = labelPlace(c, at, c.role.label.size());
    labelsPlaced_.push_back(box);
    const Point offset{box.centre.x - at.x, box.centre.y - at.y};
    const double apart = std::hypot(offset.x, offset.y);
    const double edge = outline(c) + 1;
    const std::string_view colour = c.colour;
    Pen pen = out_.pen(6, 256 + c.role.label.size());
    // A label moved away from its conductor is tied to it by a leader line.
    const double nearLabel = std::min(box.halfWidth / (std::fabs(offset.x) / apart + 1e-9),
                                      box.halfHeight / (std::fabs(offset.y) / apart + 1e-9));
    if (apart - nearLabel > edge + 2 * LabelGap + 2) {
      const double from = edge / apart, to = (apart - nearLabel - 1) / apart;
      startLine(pen, offset.x * from, offset.y * from, offset.x * to, offset.y * to);
      pen << "class=\"leader\" stroke=\"" << colour << "\" stroke-width=\"0.8\"/>\n";
    }
    pen << "<text x=\"" << offset.x << "\" y=\"" << offset.y + LabelBaselineDrop
        << "\" class=\"label\" text-anchor=\"middle\" font-size=\"" << Fixed{LabelFontSize, 0}
        << "\" font-weight=\"bold\" fill=\"" << colour << "\">" << c.role.label << "</text>\n";
    out_.put(pen);
  }

  void bundle(const DrawnConductor& c) {
    const double r = bundleScreenRadius(c, enlargement_);
    const double subRadius = subconductorRadius(c, enlargement_);
    const std::string_view colour = c.colour;
    Pen pen = out_.pen(3, 160);
    startCircle(pen, 0, 0, r);
    pen << "class=\"bundle\" fill=\"none\" stroke=\"" << colour
        << "\" stroke-width=\"0.8\" stroke-dasharray=\"2,2\"/>\n";
    out_.put(pen);
    const int n = c.subconductors;
    const double offset = (n % 2 == 0) ? Pi / n - Pi / 2 : Pi / 2;
    for (int k = 0; k < n; ++k) {
      const double angle = offset + 2 * Pi * k / n;
      Pen sub = out_.pen(3, 160);
      startCircle(sub, r * std::cos(angle), -r * std::sin(angle), subRadius);
      sub << "class=\"subconductor\" fill=\"" << colour << "\" stroke=\"#000000\" stroke-width=\"0.6\"/>\n";
      out_.put(sub);
    }
  }

  void legend() {
    double y = top_ + 16;
    const double x = LeftMargin + plotWidth_ + 24;
    std::vector<std::string_view> shown;
    shown.reserve(conductors_.size());
    text(x, y, "Conductors", "font-size=\"13\" font-weight=\"bold\"");
    for (const DrawnConductor& c : conductors_) {
      if (std::find(shown.begin(), shown.end(), c.role.label) != shown.end()) continue;
      shown.push_back(c.role.label);
      y += 20;
      Pen pen = out_.pen(6, 320 + c.role.label.size());
      if (c.role.groundWire) {
        pen << "<path d=\"M " << x + 6 << ' ' << y - 11 << " l 6 6 l -6 6 l -6 -6 Z\" fill=\"#000000\"/>\n";
      } else {
        startCircle(pen, x + 6, y - 5, 6.0);
        pen << "fill=\"" << std::string_view(c.colour) << "\" stroke=\"#000000\" stroke-width=\"0.8\"/>\n";
      }
      pen << "<text x=\"" << x + 18 << "\" y=\"" << y << "\" font-size=\"12\"><tspan font-weight=\"bold\">"
          << c.role.label << "</tspan> ";
      if (c.role.groundWire) {
        pen << "ground wire (slot " << c.slot << ')';
      } else {
        pen << "phase " << c.role.phase << ", circuit " << c.role.circuit;
      }
      pen << "</text>\n";
      out_.put(pen);
    }
  }

  // How many characters of a given width a line below or above the plot holds.
  std::size_t charactersPerLine(double characterWidth) const {
    return static_cast<std::size_t>((canvasWidth_ - LeftMargin - 16) / characterWidth);
  }
  std::size_t noteWidth() const { return charactersPerLine(NoteCharacterWidth); }

  // Why the line has no results one can use, above the plot.
  std::vector<std::string> bannerLines() const {
    if (failure_.empty()) return {};
    return wrapped(failure_, charactersPerLine(BannerCharacterWidth));
  }

  // A note line with the severity of the finding it belongs to, if any.
  struct NoteLine {
    std::string text;
    std::optional<Severity> severity;
  };

  std::vector<NoteLine> noteLines() const {
    std::vector<NoteLine> lines;
    lines.reserve(conductors_.size() + 2 + findings_.size());
    std::set<std::pair<int, double>> bundles;
    for (const DrawnConductor& c : conductors_) {
      if (c.subconductors > 1 && bundles.insert({c.subconductors, c.spacing}).second) {
        lines.push_back({"Bundle of " + std::to_string(c.subconductors) + " sub-conductors " +
                             noteNumber(c.spacingAsRead) + " " + units_.spacing + " apart, drawn enlarged \xC3\x97" +
                             numberText(enlargement_, 0) + " around its centre.",
                         {}});
      }
    }
    lines.push_back(
        {"Heights are the vertical positions of the line data file: the sag does not "
         "change the height used by the calculation.",
         {}});
    lines.push_back({"Markers of single conductors and ground wires are not to scale.", {}});
    for (const CheckFinding& finding : findings_) {
      for (std::string& part : wrapped(findingLine(sourceName_, finding), noteWidth())) {
        lines.push_back({std::move(part), finding.severity});
      }
    }
    return lines;
  }

  void notes() {
    double y = bottom() + BottomMargin + 4;
    for (const NoteLine& note : noteLines_) {
      Pen pen = out_.pen(2, 96);
      pen << "<text x=\"" << LeftMargin << "\" y=\"" << y << "\" ";
      if (note.severity) pen << "class=\"finding\" ";
      pen << "font-size=\"12\" fill=\"" << std::string_view(note.severity ? severityColour(*note.severity) : "#333333")
          << "\">";
      out_.put(pen);
      out_.escaped(note.text);
      endText();
      y += NoteLineHeight;
    }
  }

  const LineData& line_;
  std::string sourceName_;
  const LineUnits& units_;
  std::vector<DrawnConductor> conductors_;
  std::vector<double> rooms_;
  const CheckFindings& findings_;
  std::string failure_;
  std::vector<Point> points_;
  std::vector<double> outlines_;
  std::vector<std::optional<Severity>> severities_;
  std::array<std::string, 2> caseTexts_;
  // About the size of a drawing with a few notes.
  SvgText out_{12 * 1024};
  std::vector<LabelBox> labelsPlaced_;
  std::vector<NoteLine> noteLines_;
  std::vector<std::string> bannerLines_;
  AxisTicks xTicks_{0, 1, 1}, yTicks_{0, 1, 1};
  double top_ = TopMargin;
  double scale_ = 1, plotWidth_ = 0, plotHeight_ = 0, enlargement_ = 1;
  double canvasWidth_ = MinCanvasWidth, canvasHeight_ = 0;
};

}  // namespace

std::string towerDrawing(const LineData& line, std::string_view sourceName, const CheckFindings& findings,
                         std::string_view failure) {
  return Drawing(line, sourceName, findings, failure).svg();
}

}  // namespace torvela::datos
