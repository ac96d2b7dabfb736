#pragma once

// JSON text written as it goes, without a document tree: members and
// elements are appended to a string in the layout of nlohmann::json's dump
// with an indent of two blanks (a member or element per line, "[]" and "{}"
// for empty containers).

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "recordio/fast_paths.h"

namespace torvela::datos {

// The shortest decimal digits that read back as a positive finite float:
// the float is nearest to digits * 10^exponent among all floats, `digits`
// has as few digits as that allows (at most 9), and among the candidates of
// that length it is the one nearest to the float's exact value, a tie going
// to the even one: the digits of std::to_chars.
struct ShortestDigits {
  std::uint32_t digits;
  int exponent;
};
ShortestDigits shortestDigits(float value);

// The shortest decimal that reads back as `value`, laid out as nlohmann::json
// lays out a float: plain digits with a point from 1e-4 up to 1e6 ("0.1",
// "100.0", "0.0001"), otherwise a mantissa and a signed exponent of at least
// two digits ("1e-05", "3.4028235e+38"); "-0.0" for a negative zero. `value`
// is finite. Returns the end of the text; the buffer holds at least
// ShortestDecimalSize characters.
inline constexpr int ShortestDecimalSize = 32;
char* writeShortestDecimal(char* first, float value);
std::string shortestDecimal(float value);

// The text goes to the end of `out`. The writer lays it out in the string's
// room beyond its end, so that while a document is being written `out` may
// hold bytes of no meaning after the text; it is cut to the text when the
// outermost object or array closes, by finish() and when the writer ends.
// From then on until the next item the string is the caller's to change.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}
  ~JsonWriter() { finish(); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  // Cuts `out` to the text written so far; writing may go on after it.
  void finish();

  // The name of the next member of the open object: plain ASCII that needs
  // no escape.
  JsonWriter& key(std::string_view name) {
    next_ = keyText(beginItem(name.size() + 4), name);
    afterKey_ = true;
    return *this;
  }

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }

  // A finite float as its shortest decimal; JSON has no NaN and no infinity,
  // so those become the strings "NaN", "Infinity" and "-Infinity".
  void number(float value) { next_ = numberText(beforeValue(ShortestDecimalSize), value); }
  void integer(std::int64_t value);
  // Any text, escaped; bytes that are not UTF-8 become U+FFFD.
  void text(std::string_view value);
  // A text known to need no escape (unit symbols, labels, names of this program).
  void plainText(std::string_view value) { next_ = quotedText(beforeValue(value.size() + 2), value); }
  void null() {
    std::memcpy(beforeValue(4), "null", 4);
    next_ += 4;
  }

  // An array of `count` numbers, valueAt(0) to valueAt(count - 1), written
  // as beginArray(), number() for each and endArray() would write it, but
  // as a whole, with the room checked once (see flatObject for the saving).
  template <class ValueAt>
  void numberArray(int count, ValueAt valueAt) {
#if TORVELA_PLAIN
    beginArray();
    for (int k = 0; k < count; ++k) number(valueAt(k));
    endArray();
#else
    if (count == 0) {
      beginArray();
      return endArray();
    }
    char* p =
        beforeValue(1 + static_cast<std::size_t>(count) * (ItemStartSize + ShortestDecimalSize) + ItemStartSize + 1);
    if (depth_ == MaxDepth) tooDeep();
    *p++ = '[';
    const int indent = 2 * (depth_ + 1);
    for (int k = 0; k < count; ++k) p = numberText(memberStart(p, k == 0, indent), valueAt(k));
    closeFilled(p, ']');
#endif
  }

  // The members of flatObject.
  struct NumberMember {
    std::string_view name;
    float value;
  };
  struct TextMember {
    std::string_view name;
    std::string_view text;  // needs no escape, as for plainText
  };

  // An object of numbers and plain texts, written as beginObject(), then
  // key(name).number(value) or key(name).plainText(text) for each member,
  // and endObject() would write it, but as a whole, with one check of the
  // room and no state kept between its members. With numberArray it saves
  // about 12,000 instructions a line's document (of about 130,000).
  template <class... Members>
  void flatObject(const Members&... members) {
#if TORVELA_PLAIN
    beginObject();
    (member(members), ...);
    endObject();
#else
    static_assert(sizeof...(Members) > 0);
    char* p = beforeValue(1 + (memberSize(members) + ...) + ItemStartSize + 1);
    if (depth_ == MaxDepth) tooDeep();
    *p++ = '{';
    const int indent = 2 * (depth_ + 1);
    bool first = true;
    ((p = memberText(p, first, indent, members), first = false), ...);
    closeFilled(p, '}');
#endif
  }

 private:
  static constexpr int MaxDepth = 16;
  // The longest start of an item: a comma, a line break and the indentation
  // of the deepest level.
  static constexpr std::size_t ItemStartSize = 2 + 2 * MaxDepth;

  // The place for `size` more characters (the string grows when it lacks the room).
  char* room(std::size_t size) {
    if (static_cast<std::size_t>(end_ - next_) < size) grow(size);
    return next_;
  }
  void grow(std::size_t size);

  // A comma, a line end and the indentation of the deepest level: the start
  // of an item is one copy of the same length, of which only the needed
  // part is kept.
  static constexpr char ItemStart[] = ",\n                                  ";
  static_assert(sizeof ItemStart >= ItemStartSize + 1);

  // The comma, line break and indentation before a member or an element,
  // with the room for `size` characters after them.
  char* beginItem(std::size_t size) {
    char* p = room(ItemStartSize + size);
    const bool first = !hasItems_[static_cast<std::size_t>(depth_)];
    hasItems_[static_cast<std::size_t>(depth_)] = true;
    std::memcpy(p, ItemStart + (first ? 1 : 0), ItemStartSize);
    next_ = p + (first ? 1 : 2) + 2 * depth_;
    return next_;
  }
  // The start of an item unless a key went before; room as for beginItem.
  char* beforeValue(std::size_t size) {
    if (afterKey_) {
      afterKey_ = false;
      return room(size);
    }
    return depth_ > 0 ? beginItem(size) : room(size);
  }
  void open(char bracket) {
    char* p = beforeValue(1);
    if (depth_ == MaxDepth) tooDeep();
    *p = bracket;
    next_ = p + 1;
    hasItems_[static_cast<std::size_t>(++depth_)] = false;
  }
  void close(char bracket) {
    char* p = room(ItemStartSize + 1);
    if (hasItems_[static_cast<std::size_t>(depth_--)]) {
      std::memcpy(p, ItemStart + 1, ItemStartSize);
      p += 1 + 2 * depth_;
    }
    *p = bracket;
    next_ = p + 1;
    if (depth_ == 0) finish();
  }
  [[noreturn]] static void tooDeep();

  // A text copied at p; returns its end.
  static char* copyText(char* p, std::string_view text) {
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    return p + text.size();
  }
  // A text in quotes at p; returns its end.
  static char* quotedText(char* p, std::string_view text) {
    *p = '"';
    p = copyText(p + 1, text);
    *p = '"';
    return p + 1;
  }

  // The text of a member's name at p, with its quotes, colon and blank;
  // returns its end.
  static char* keyText(char* p, std::string_view name) {
    *p = '"';
    p = copyText(p + 1, name);
    std::memcpy(p, "\": ", 4);
    return p + 3;
  }

  // The text of a number at p, with room for ShortestDecimalSize
  // characters; returns its end.
  char* numberText(char* p, float value) {
    if (!std::isfinite(value)) return nonFiniteText(p, value);
#if TORVELA_PLAIN
    return writeShortestDecimal(p, value);
#else
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const RecentNumber& recent = recentNumber(bits);
    if (recent.size != 0 && recent.bits == bits) {
      std::memcpy(p, recent.text, sizeof recent.text);
      return p + recent.size;
    }
    return newNumber(p, value);
#endif
  }
  static char* nonFiniteText(char* p, float value);
  // A number not among the recent ones, written at p and kept.
  char* newNumber(char* p, float value);

#if TORVELA_PLAIN
  void member(const NumberMember& m) { key(m.name).number(m.value); }
  void member(const TextMember& m) { key(m.name).plainText(m.text); }
#else
  static std::size_t memberSize(const NumberMember& m) {
    return ItemStartSize + m.name.size() + 4 + ShortestDecimalSize;
  }
  static std::size_t memberSize(const TextMember& m) { return ItemStartSize + m.name.size() + 4 + m.text.size() + 2; }
  // The end of a container with items, written at once, at p.
  void closeFilled(char* p, char bracket) {
    std::memcpy(p, ItemStart + 1, ItemStartSize);
    p += 1 + 2 * depth_;
    *p++ = bracket;
    next_ = p;
    if (depth_ == 0) finish();
  }
  // An item written at once at p, the first one or another, at an indentation of `indent` blanks.
  static char* memberStart(char* p, bool first, int indent) {
    std::memcpy(p, ItemStart + (first ? 1 : 0), ItemStartSize);
    return p + (first ? 1 : 2) + indent;
  }
  char* memberText(char* p, bool first, int indent, const NumberMember& m) {
    return numberText(keyText(memberStart(p, first, indent), m.name), m.value);
  }
  static char* memberText(char* p, bool first, int indent, const TextMember& m) {
    return quotedText(keyText(memberStart(p, first, indent), m.name), m.text);
  }
#endif

#if !TORVELA_PLAIN
  // The texts of numbers written lately, by the bits of the float: most
  // numbers of a line repeat (symmetric matrices, zeros, the same value per
  // length and in the whole line), and a repeat skips the digit generation:
  // saves about 53,000 instructions a line's document.
  struct RecentNumber {
    std::uint32_t bits = 0;
    std::uint8_t size = 0;  // 0: empty
    char text[16];          // the longest text, "-0.000" and nine digits, has 15 characters
  };
  static constexpr int RecentNumberBits = 7;
  std::array<RecentNumber, 1 << RecentNumberBits> recentNumbers_{};
  RecentNumber& recentNumber(std::uint32_t bits) {
    return recentNumbers_[(bits * 2654435761u) >> (32 - RecentNumberBits)];
  }
#endif

  std::string& out_;
  // The end of the text in out_ and the end of out_; none while out_ is cut to the text.
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::array<bool, MaxDepth + 1> hasItems_{};
  int depth_ = 0;
  bool afterKey_ = false;
};

}  // namespace torvela::datos
