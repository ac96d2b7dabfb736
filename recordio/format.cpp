#include "recordio/format.h"

#include <cctype>
#include <optional>

#include "recordio/cp437.h"
#include "recordio/fixed_text.h"

namespace rio {
namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  FormatProgram run() {
    skipBlanks();
    if (atEnd() || text_[pos_] != '(') fail("Missing initial left parenthesis in format");
    ++pos_;
    parseItems();
    return std::move(program_);
  }

 private:
  struct OpenGroup {
    int32_t begin;
    bool repeatedZero;
  };

  bool atEnd() const { return pos_ >= text_.size(); }
  void skipBlanks() {
    while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  char peekSignificant() {
    skipBlanks();
    if (atEnd()) fail("Unexpected end of format string");
    return text_[pos_];
  }
  bool nextIsDigit() {
    skipBlanks();
    return !atEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_]));
  }
  // A number whose digits may be separated by blanks ("1 0X" is 10X).
  int32_t readNumber() {
    int32_t value = 0;
    while (nextIsDigit()) {
      value = value * 10 + (text_[pos_] - '0');
      if (value > MaxRepeatCount) fail("Repeat count too large in format");
      ++pos_;
    }
    return value;
  }
  int32_t readPositiveWidth() {
    if (!nextIsDigit()) fail("Positive width required in format");
    const std::size_t at = pos_;
    const int32_t width = readNumber();
    if (width <= 0) fail("Positive width required in format", at);
    return width;
  }

  int32_t add(FormatItem item) {
    program_.items.push_back(item);
    return static_cast<int32_t>(program_.items.size() - 1);
  }
  void addData(FormatItem item) {
    add(item);
    if (!insideZeroRepeat()) lastReachableData_ = static_cast<int32_t>(program_.items.size() - 1);
  }
  void addLiteral(std::string_view raw) {
    FormatItem item{Op::Literal};
    item.offset = static_cast<int32_t>(program_.literals.size());
    item.length = static_cast<int32_t>(raw.size());
    program_.literals.append(raw);
    add(item);
  }
  bool insideZeroRepeat() const { return !openGroups_.empty() && openGroups_.back().repeatedZero; }

  void parseItems() {
    for (;;) {
      const char c = peekSignificant();
      if (c == ',') {
        ++pos_;
      } else if (c == '/') {
        ++pos_;
        add({Op::Slash});
      } else if (c == '$') {
        ++pos_;
        add({Op::Dollar});
      } else if (c == '\'' || c == '"') {
        parseQuoted(c);
      } else if (c == ')') {
        ++pos_;
        if (closeGroup()) return;
      } else if (c == '(') {
        openGroup(1);
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        parseCounted(readNumber());
      } else {
        parseDescriptor(upper(c), std::nullopt);
      }
    }
  }

  void parseQuoted(char quote) {
    const std::size_t at = pos_++;
    std::string raw;
    for (;;) {
      if (atEnd()) fail("Unterminated character constant in format", at);
      const char c = text_[pos_++];
      if (c == quote) {
        if (!atEnd() && text_[pos_] == quote) {
          raw.push_back(quote);
          ++pos_;
          continue;
        }
        break;
      }
      raw.push_back(c);
    }
    addLiteral(raw);
  }

  void parseCounted(int32_t count) {
    const char c = upper(peekSignificant());
    if (c == 'X') {
      ++pos_;
      FormatItem skip{Op::Skip};
      skip.columns = count;
      add(skip);
    } else if (c == 'H') {
      ++pos_;
      if (count <= 0 || static_cast<std::size_t>(count) > text_.size() - pos_)
        fail("Unexpected end of format string", text_.size());
      addLiteral(text_.substr(pos_, static_cast<std::size_t>(count)));
      pos_ += static_cast<std::size_t>(count);
    } else if (c == '(') {
      openGroup(count);
    } else if (c == 'I' || c == 'F' || c == 'A') {
      parseDescriptor(c, count);
    } else {
      unexpected();
    }
  }

  // A data or position descriptor at pos_; a repeat count other than 1
  // wraps a data edit in a group of its own.
  void parseDescriptor(char letter, std::optional<int32_t> repeat) {
    const std::size_t at = pos_++;
    FormatItem item{};
    switch (letter) {
      case 'X':
        item = {Op::Skip};
        item.columns = 1;
        add(item);
        return;
      case 'T':
        item = {Op::Tab};
        item.columns = readPositiveWidth();
        add(item);
        return;
      case 'I':
        item = {Op::Integer};
        item.width = readPositiveWidth();
        break;
      case 'F':
        item = {Op::Real};
        item.width = readPositiveWidth();
        if (peekSignificant() != '.') fail("Period required in format");
        ++pos_;
        if (!nextIsDigit()) fail("Nonnegative width required in format");
        item.decimals = readNumber();
        break;
      case 'A':
        item = {Op::Text};
        item.width = nextIsDigit() ? readPositiveWidth() : 0;
        break;
      default:
        unexpected(at);
    }
    if (repeat.value_or(1) == 1) {
      addData(item);
      return;
    }
    const int32_t begin = beginGroup(*repeat);
    addData(item);
    endGroup(begin);
    openGroups_.pop_back();
  }

  void openGroup(int32_t repeat) {
    if (static_cast<int>(openGroups_.size()) >= MaxGroupDepth) fail("Too many nested groups in format");
    ++pos_;
    beginGroup(repeat);
  }
  int32_t beginGroup(int32_t repeat) {
    FormatItem item{Op::GroupBegin};
    item.repeat = repeat;
    const int32_t begin = add(item);
    openGroups_.push_back({begin, repeat == 0 || insideZeroRepeat()});
    return begin;
  }
  void endGroup(int32_t begin) {
    FormatItem item{Op::GroupEnd};
    item.partner = begin;
    program_.items[static_cast<std::size_t>(begin)].partner = add(item);
  }

  // Returns true at the final parenthesis.
  bool closeGroup() {
    if (openGroups_.empty()) {
      add({Op::End});
      program_.reversionReachesData = lastReachableData_ >= program_.reversionIndex;
      return true;
    }
    const int32_t begin = openGroups_.back().begin;
    endGroup(begin);
    openGroups_.pop_back();
    if (openGroups_.empty()) program_.reversionIndex = begin;
    return false;
  }

  [[noreturn]] void unexpected(std::size_t at) {
    fail(std::string("Unexpected element '") + text_[at] + "' in format", at);
  }
  [[noreturn]] void unexpected() { unexpected(pos_); }
  [[noreturn]] void fail(const std::string& message) { fail(message, pos_); }
  [[noreturn]] void fail(const std::string& message, std::size_t at) {
    const std::string_view quoted = withoutTrailingBlanks(text_);
    throw FormatError(message + " (offset " + std::to_string(at) + " of \"" + std::string(quoted) + "\")");
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<OpenGroup> openGroups_;
  int32_t lastReachableData_ = -1;
  FormatProgram program_;
};

}  // namespace

FormatProgram parseFormat(std::string_view text) {
  const std::string converted = toCp437(text);
  return Parser(converted).run();
}

const FormatProgram& FormatCache::get(std::string_view text) {
  ByAddress& slot = byAddress_[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3) % AddressSlots];
  if (slot.entry != nullptr && slot.address == text.data() && slot.entry->text == text) return slot.entry->program;
  auto found = byContent_.find(text);
  if (found == byContent_.end()) {
    auto entry = std::make_unique<Entry>(Entry{std::string(text), parseFormat(text)});
    const std::string_view key = entry->text;
    found = byContent_.emplace(key, std::move(entry)).first;
  }
  slot = {text.data(), found->second.get()};
  return found->second->program;
}

void failTooManyControlSteps() { throw FormatError("Format control performs too many items without a data edit"); }

void failNoDataAfterReversion() { throw FormatError("Insufficient data descriptors in format after reversion"); }

}  // namespace rio
