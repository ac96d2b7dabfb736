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
    char* p = beginItem(name.size() + 4);
    *p++ = '"';
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    std::memcpy(p, "\": ", 4);
    next_ = p + 3;
    afterKey_ = true;
    return *this;
  }

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }

  // A finite float as its shortest decimal; JSON has no NaN and no infinity,
  // so those become the strings "NaN", "Infinity" and "-Infinity".
  void number(float value) {
    if (!std::isfinite(value)) return nonFinite(value);
    char* p = beforeValue(ShortestDecimalSize);
#if TORVELA_PLAIN
    next_ = writeShortestDecimal(p, value);
#else
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const RecentNumber& recent = recentNumber(bits);
    if (recent.size != 0 && recent.bits == bits) {
      std::memcpy(p, recent.text, sizeof recent.text);
      next_ = p + recent.size;
    } else {
      newNumber(p, value);
    }
#endif
  }
  void integer(std::int64_t value);
  // Any text, escaped; bytes that are not UTF-8 become U+FFFD.
  void text(std::string_view value);
  // A text known to need no escape (unit symbols, labels, names of this program).
  void plainText(std::string_view value) {
    char* p = beforeValue(value.size() + 2);
    *p++ = '"';
    std::memcpy(p, value.data(), value.size());
    p += value.size();
    *p++ = '"';
    next_ = p;
  }
  void null() {
    std::memcpy(beforeValue(4), "null", 4);
    next_ += 4;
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
  void nonFinite(float value);
  // A number not among the recent ones, written at p and kept.
  void newNumber(char* p, float value);

#if !TORVELA_PLAIN
  // The texts of numbers written lately, by the bits of the float: most
  // numbers of a line repeat (symmetric matrices, zeros, the same value per
  // length and in the whole line), and a repeat skips the digit generation.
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
