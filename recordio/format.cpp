#include "recordio/format.h"

#include <cctype>

#include "recordio/cp437.h"

namespace rio {
namespace {

constexpr int MaxNesting = 16;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  FormatProgram run() {
    skipBlanks();
    if (atEnd() || text_[pos_] != '(') throw FormatError("Missing initial left parenthesis in format");
    ++pos_;
    openGroups_.push_back(-1);
    parseItems();
    return std::move(program_);
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  void skipBlanks() {
    while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  char peekSignificant() {
    skipBlanks();
    if (atEnd()) throw FormatError("Unexpected end of format string");
    return text_[pos_];
  }
  bool nextIsDigit() {
    skipBlanks();
    return !atEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_]));
  }
  // A number whose digits may be separated by blanks ("1 0X" is 10X).
  int32_t readNumber() {
    int64_t value = 0;
    while (nextIsDigit()) {
      value = value * 10 + (text_[pos_] - '0');
      if (value > 100000000) throw FormatError("Repeat count too large in format");
      ++pos_;
    }
    return static_cast<int32_t>(value);
  }
  int32_t readPositiveWidth() {
    if (!nextIsDigit()) throw FormatError("Positive width required in format");
    const int32_t width = readNumber();
    if (width <= 0) throw FormatError("Positive width required in format");
    return width;
  }

  int32_t add(FormatItem item) {
    program_.items.push_back(item);
    return static_cast<int32_t>(program_.items.size() - 1);
  }
  void addLiteral(std::string_view raw) {
    const auto offset = static_cast<int32_t>(program_.literals.size());
    program_.literals.append(raw);
    add({Op::Literal, false, offset, static_cast<int32_t>(raw.size())});
  }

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
        ++pos_;
        openGroup(1, false);
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        parseCounted(readNumber());
      } else {
        parseDescriptor(static_cast<char>(std::toupper(static_cast<unsigned char>(c))), 0);
      }
    }
  }

  void parseQuoted(char quote) {
    ++pos_;
    std::string raw;
    for (;;) {
      if (atEnd()) throw FormatError("Unterminated character constant in format");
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
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peekSignificant())));
    if (c == 'X') {
      ++pos_;
      add({Op::Skip, false, count, 0});
    } else if (c == 'H') {
      ++pos_;
      if (count <= 0 || pos_ + static_cast<std::size_t>(count) > text_.size())
        throw FormatError("Unexpected end of format string");
      addLiteral(text_.substr(pos_, static_cast<std::size_t>(count)));
      pos_ += static_cast<std::size_t>(count);
    } else if (c == '(') {
      ++pos_;
      openGroup(count, false);
    } else if (c == 'I' || c == 'F' || c == 'A') {
      parseDescriptor(c, count);
    } else {
      unexpected(text_[pos_]);
    }
  }

  // A data or position descriptor; repeat > 0 wraps a data edit in a group.
  void parseDescriptor(char letter, int32_t repeat) {
    ++pos_;
    FormatItem item{};
    switch (letter) {
      case 'X':
        add({Op::Skip, false, 1, 0});
        return;
      case 'T':
        add({Op::Tab, false, readPositiveWidth(), 0});
        return;
      case 'I':
        item = {Op::Integer, false, readPositiveWidth(), 0};
        break;
      case 'F': {
        const int32_t width = readPositiveWidth();
        if (peekSignificant() != '.') throw FormatError("Period required in format");
        ++pos_;
        if (!nextIsDigit()) throw FormatError("Nonnegative width required in format");
        const int32_t decimals = readNumber();
        if (decimals > 18) throw FormatError("Too many decimals in format");
        item = {Op::Real, false, width, decimals};
        break;
      }
      case 'A':
        item = {Op::Text, false, nextIsDigit() ? readPositiveWidth() : 0, 0};
        break;
      default:
        unexpected(text_[pos_ - 1]);
    }
    if (repeat > 1) {
      const int32_t begin = add({Op::GroupBegin, true, repeat, 0});
      add(item);
      const int32_t end = add({Op::GroupEnd, true, begin, 0});
      program_.items[static_cast<std::size_t>(begin)].b = end;
    } else {
      add(item);
    }
  }

  void openGroup(int32_t repeat, bool implicit) {
    if (static_cast<int>(openGroups_.size()) >= MaxNesting) throw FormatError("Too many nested groups in format");
    openGroups_.push_back(add({Op::GroupBegin, implicit, repeat, 0}));
  }

  // Returns true at the final parenthesis.
  bool closeGroup() {
    const int32_t begin = openGroups_.back();
    openGroups_.pop_back();
    if (begin < 0) {
      add({Op::End});
      return true;
    }
    const int32_t end = add({Op::GroupEnd, false, begin, 0});
    program_.items[static_cast<std::size_t>(begin)].b = end;
    if (openGroups_.size() == 1) program_.reversionIndex = begin;
    return false;
  }

  [[noreturn]] void unexpected(char c) {
    throw FormatError(std::string("Unexpected element '") + c + "' in format");
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<int32_t> openGroups_;
  FormatProgram program_;
};

}  // namespace

FormatProgram parseFormat(std::string_view text) {
  const std::string converted = toCp437(text);
  return Parser(converted).run();
}

const FormatProgram& FormatCache::get(std::string_view text) {
  if (auto found = programs_.find(text); found != programs_.end()) return found->second;
  return programs_.emplace(std::string(text), parseFormat(text)).first->second;
}

const FormatItem* FormatCursor::peekData(ControlSink& sink) {
  for (;;) {
    const FormatItem& item = program_.items[static_cast<std::size_t>(pc_)];
    switch (item.op) {
      case Op::Integer:
      case Op::Real:
      case Op::Text:
        return &item;
      case Op::End:
        return nullptr;
      case Op::Literal:
        sink.literal(program_.literal(item));
        break;
      case Op::Skip:
        sink.skip(item.a);
        break;
      case Op::Tab:
        sink.tab(item.a);
        break;
      case Op::Slash:
        sink.slash();
        break;
      case Op::Dollar:
        sink.dollar();
        break;
      case Op::GroupBegin:
        if (item.a <= 0) {
          pc_ = item.b;  // an empty repeat skips the group
          break;
        }
        if (depth_ >= static_cast<int>(stack_.size())) throw FormatError("Too many nested groups in format");
        stack_[static_cast<std::size_t>(depth_++)] = {pc_, item.a};
        break;
      case Op::GroupEnd: {
        Frame& frame = stack_[static_cast<std::size_t>(depth_ - 1)];
        if (--frame.remaining > 0) {
          pc_ = frame.begin;
        } else {
          --depth_;
        }
        break;
      }
    }
    ++pc_;
  }
}

void FormatCursor::revert(ControlSink& sink) {
  bool hasData = false;
  for (std::size_t i = static_cast<std::size_t>(program_.reversionIndex); i < program_.items.size(); ++i) {
    hasData = hasData || program_.items[i].isData();
  }
  if (!hasData) throw FormatError("Insufficient data descriptors in format after reversion");
  sink.slash();
  depth_ = 0;
  pc_ = program_.reversionIndex;
}

}  // namespace rio
