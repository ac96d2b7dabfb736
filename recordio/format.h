#pragma once

// Format texts in edit-descriptor notation, parsed once into a compact
// program of items, and the cursor that walks such a program.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rio {

enum class Op : uint8_t {
  Literal,     // a: offset in the literal pool, b: length
  Skip,        // nX: a = n
  Tab,         // Tn: a = n
  Slash,       // end of record
  Dollar,      // the statement's last record stays open
  Integer,     // Iw: a = w
  Real,        // Fw.d: a = w, b = d
  Text,        // Aw: a = w, 0 for the item's own length
  GroupBegin,  // a = repeat count, b = index of its GroupEnd
  GroupEnd,    // a = index of its GroupBegin
  End,         // the final parenthesis
};

struct FormatItem {
  Op op;
  bool implicitGroup = false;  // a repeated descriptor such as 3F10.3
  int32_t a = 0;
  int32_t b = 0;

  bool isData() const { return op == Op::Integer || op == Op::Real || op == Op::Text; }
};

struct FormatProgram {
  std::vector<FormatItem> items;
  std::string literals;
  // Where format control resumes when items remain at the final parenthesis.
  int32_t reversionIndex = 0;

  std::string_view literal(const FormatItem& item) const {
    return std::string_view(literals).substr(static_cast<std::size_t>(item.a), static_cast<std::size_t>(item.b));
  }
};

// A malformed format text; the statement turns it into a run-time error.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a format text (UTF-8 literals become code page 437). Anything after
// the parenthesis that closes the format is ignored.
FormatProgram parseFormat(std::string_view text);

// Parsed formats by their text, kept for the whole run.
class FormatCache {
 public:
  const FormatProgram& get(std::string_view text);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, FormatProgram, Hash, std::equal_to<>> programs_;
};

// The control items of a format as a statement performs them.
class ControlSink {
 public:
  virtual void literal(std::string_view bytes) = 0;
  virtual void skip(int columns) = 0;
  virtual void tab(int column) = 0;
  virtual void slash() = 0;
  virtual void dollar() = 0;

 protected:
  ~ControlSink() = default;
};

// Walks a format program: performs control items and hands out data edits.
class FormatCursor {
 public:
  explicit FormatCursor(const FormatProgram& program) : program_(program) {}

  // Performs control items up to the next data edit, which is returned
  // without being consumed; nullptr at the final parenthesis.
  const FormatItem* peekData(ControlSink& sink);
  // Consumes the data edit that peekData returned.
  void consumeData() { ++pc_; }
  // At the final parenthesis with items left: ends the record and resumes
  // at the reversion point. Throws when the format holds no data edit.
  void revert(ControlSink& sink);

 private:
  struct Frame {
    int32_t begin;
    int32_t remaining;
  };
  const FormatProgram& program_;
  int32_t pc_ = 0;
  std::array<Frame, 16> stack_{};
  int depth_ = 0;
};

}  // namespace rio
