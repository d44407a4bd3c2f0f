/*
 * Runs a parameterised capability string as a small stack program: plain bytes go to the output,
 * and codes after "%" push, combine, print or branch on 32-bit integers. Expander::run makes one
 * pass over the text and hands each code to code(), which leaves constants, operators and
 * conversions to helpers; they share the read position, the stack and the output. Branches only
 * move the position forward, so the pass always ends. The first failing step stops it, and its
 * message replaces any output built so far. Each call starts with fresh variables and an empty
 * stack.
 */
#include "term/capability_expander.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <vector>

// Where the rules of parameterised strings leave the outcome open:
// - %/ and %m by zero fail with "division by zero"; the smallest value divided by -1
//   wraps like the other arithmetic, giving that value and the remainder 0.
// - A width or precision above 65535 fails with "format width too large" or
//   "format precision too large", so one conversion never produces more than that.

namespace {

constexpr std::uint64_t kMaxFieldSize = 65535;

using Step = Result<void, std::string>;

// The explicit wrapper marks the string as an error; in run(), whose value is a string too, a bare
// one would count as success.
std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

// Arithmetic on the bit patterns, so results wrap in 32 bits instead of overflowing.
std::uint32_t bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::int32_t from_bits(std::uint32_t pattern) { return static_cast<std::int32_t>(pattern); }

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

// "s" belongs here although it always fails, so that a format ending in it reaches convert and
// gets that message.
bool is_conversion(char byte) {
  return byte == 'd' || byte == 'o' || byte == 'x' || byte == 'X' || byte == 's';
}

struct Format {
  bool left = false;       // "-": pad on the right
  bool sign = false;       // "+"
  bool alternate = false;  // "#"
  bool space = false;      // " "
  std::uint64_t width = 0;
  std::uint64_t precision = 0;
};

std::string digits(std::uint32_t value, int base, bool upper) {
  // Enough for the bases used: 32 bits take at most 11 digits, in octal, so to_chars cannot run
  // out of room.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
  std::string text(buffer, result.ptr);
  if (upper) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

// Only lengthens: a number with more digits than `length` is kept whole.
std::string zero_padded(std::string text, std::uint64_t length) {
  if (text.size() < length) text.insert(0, length - text.size(), '0');
  return text;
}

std::string formatted(std::int32_t x, char conversion, const Format& format) {
  const std::uint64_t precision = format.precision;
  std::string text;
  switch (conversion) {
    case 'd': {
      // Negating the bit pattern also works for -2147483648, whose magnitude 2147483648 does not
      // fit in an int32_t.
      const std::uint32_t magnitude = x < 0 ? 0u - bits(x) : bits(x);
      const std::string number = digits(magnitude, 10, false);
      // Built by appending: g++ 12 at -O3 takes `"-" + string` and assigning a literal
      // for an overlapping copy (-Wrestrict).
      if (format.sign) {
        // The sign counts towards the precision; zeros go between it and the digits.
        text += x < 0 ? '-' : '+';
        text += zero_padded(number, precision > 0 ? precision - 1 : 0);
      } else if (x < 0) {
        // Without the "+" flag the sign comes on top of the precision: -5 with precision 3 gives
        // "-005", with the flag "-05".
        text += '-';
        text += zero_padded(number, precision);
      } else if (format.space) {
        // The space only stands in for a sign, so "+" and negative values take precedence over it.
        text += ' ';
        text += zero_padded(number, precision);
      } else {
        text = zero_padded(number, precision);
      }
      break;
    }
    case 'o': {
      const std::string number = digits(bits(x), 8, false);
      if (format.alternate) {
        // The leading zero counts towards the precision, so 8 with precision 4 gives "0010". It is
        // added for the value 0 too, giving "00".
        text += '0';
        text += zero_padded(number, precision > 0 ? precision - 1 : 0);
      } else {
        text = zero_padded(number, precision);
      }
      break;
    }
    default: {  // 'x' or 'X'
      const bool upper = conversion == 'X';
      text = zero_padded(digits(bits(x), 16, upper), precision);
      // The prefix comes on top of the precision: 255 with precision 4 gives "0x00ff". Zero gets
      // no prefix.
      if (format.alternate && x != 0) text.insert(0, upper ? "0X" : "0x");
      break;
    }
  }
  // Width is applied last, so it counts signs, prefixes and precision zeros, and it pads with
  // spaces only.
  if (text.size() < format.width) {
    const std::size_t fill = format.width - text.size();
    if (format.left) {
      text.append(fill, ' ');
    } else {
      text.insert(0, fill, ' ');
    }
  }
  return text;
}

// The position just after the "%;" that closes the current level, or after a "%e" at
// this level when `else_ends`; the end of the text when there is none.
std::size_t skip_branch(std::string_view text, std::size_t pos, bool else_ends) {
  // Counts the "%?" met while skipping, so that the "%;" and "%e" of nested conditionals are
  // passed over.
  std::size_t level = 0;
  while (pos < text.size()) {
    if (text[pos++] != '%') continue;
    if (pos == text.size()) break;
    // Taking the code byte together with its "%" keeps the second half of "%%" from starting a
    // code, so "%%;" closes nothing.
    const char code = text[pos++];
    if (code == '?') {
      ++level;
    } else if (code == ';') {
      if (level == 0) return pos;
      --level;
    } else if (code == 'e' && else_ends && level == 0) {
      return pos;
    }
  }
  return text.size();
}

// The byte as the character with that code point, in UTF-8.
std::string byte_as_character(char byte) {
  // A plain char may be negative, which would spoil the comparison and the shift. Byte 0xE9
  // becomes 0xC3 0xA9.
  const auto value = static_cast<unsigned char>(byte);
  if (value < 0x80) return std::string(1, byte);
  return {static_cast<char>(0xC0 | (value >> 6)), static_cast<char>(0x80 | (value & 0x3F))};
}

// Good for one run(), which uses up the text and moves the output out. The text is held as a view,
// so its storage must outlive this object.
class Expander {
 public:
  Expander(std::string_view text, std::span<const std::int32_t> params) : text_(text) {
    // Parameters not given stay 0, so "%p9" is valid even when one parameter was passed.
    std::copy_n(params.begin(), std::min(params.size(), params_.size()), params_.begin());
  }

  Result<std::string, std::string> run() {
    while (!at_end()) {
      const char byte = next();
      if (byte != '%') {
        out_ += byte;
        continue;
      }
      // A lone "%" at the end is dropped without an error.
      if (at_end()) break;
      if (Step done = code(next()); !done) return fail(done.error());
    }
    // The output is a member, so a plain return would copy it.
    return std::move(out_);
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  // Callers check at_end() first; there is no bounds check here.
  char next() { return text_[pos_++]; }

  // Callers make sure the stack is not empty, since back() on an empty vector is undefined.
  std::int32_t pop() {
    const std::int32_t value = stack_.back();
    stack_.pop_back();
    return value;
  }

  // Null tells the caller that the name is not an ASCII letter. Upper and lower case have separate
  // slots.
  std::int32_t* variable(char name) {
    if (name >= 'A' && name <= 'Z') return &static_variables_[name - 'A'];
    if (name >= 'a' && name <= 'z') return &dynamic_variables_[name - 'a'];
    return nullptr;
  }

  // One code after "%". A text that ends inside the code just ends the expansion.
  Step code(char code) {
    switch (code) {
      case '%': out_ += '%'; return {};
      case 'c': {
        if (stack_.empty()) return fail("stack is empty");
        const std::int32_t x = pop();
        // Only the value 0 itself is sent as 0x80; 256 and its multiples give the byte 0.
        out_ += x == 0 ? '\x80' : static_cast<char>(bits(x) & 0xFF);
        return {};
      }
      case 'p': {
        if (at_end()) return {};
        const char number = next();
        if (number < '1' || number > '9') return fail("bad param number");
        stack_.push_back(params_[static_cast<std::size_t>(number - '1')]);
        return {};
      }
      case 'P': {
        if (at_end()) return {};
        std::int32_t* slot = variable(next());
        if (slot == nullptr) return fail("bad variable name in %P");
        if (stack_.empty()) return fail("stack is empty");
        *slot = pop();
        return {};
      }
      case 'g': {
        if (at_end()) return {};
        const std::int32_t* slot = variable(next());
        if (slot == nullptr) return fail("bad variable name in %g");
        stack_.push_back(*slot);
        return {};
      }
      case '\'': {
        if (at_end()) return {};
        // Going through unsigned char makes byte 0xFF push 255, not -1.
        const auto character = static_cast<unsigned char>(next());
        if (at_end()) return {};
        if (next() != '\'') return fail("malformed character constant");
        stack_.push_back(character);
        return {};
      }
      case '{': return int_constant();
      case '+': case '-': case '*': case '/': case 'm':
      case '&': case '|': case '^': case '=': case '<': case '>': case 'A': case 'O':
        return binary(code);
      case '!':
      case '~': {
        if (stack_.empty()) return fail("stack is empty");
        const std::int32_t x = pop();
        // "!" takes negative values as false, like "A" and "O", whereas "%t" branches on any
        // non-zero value.
        stack_.push_back(code == '!' ? (x <= 0 ? 1 : 0) : from_bits(~bits(x)));
        return {};
      }
      case 'i':
        // Changes the stored parameters, not values already pushed: with a first parameter of 4,
        // "%i%p1" pushes 5 but "%p1%i" leaves 4.
        params_[0] = from_bits(bits(params_[0]) + 1);
        params_[1] = from_bits(bits(params_[1]) + 1);
        return {};
      // The stack holds numbers only, so a string length can never be given.
      case 'l': return fail(stack_.empty() ? "stack is empty" : "a non-str was used with %l");
      case 'd': case 'o': case 'x': case 'X': case 's': return convert(code, Format{});
      // Nothing to do in sequence; these two matter only as nesting marks for skip_branch.
      case '?':
      case ';': return {};
      case 't': {
        if (stack_.empty()) return fail("stack is empty");
        // On zero, goes on after this level's "%e", or after its "%;" if there is no else.
        // "%?%p1%t1%e2%;" gives "2" for 0 and "1" for 5.
        if (pop() == 0) pos_ = skip_branch(text_, pos_, true);
        return {};
      }
      // Reached in sequence after a branch has run, so the remaining alternatives are skipped,
      // further "%e" at this level included.
      case 'e': pos_ = skip_branch(text_, pos_, false); return {};
      // "-" and "+" straight after "%" are operators, so as flags they must follow ":" or another
      // flag: "%:+d".
      case ':': case '#': case ' ': case '.': return formatted_conversion(code);
      default:
        if (is_digit(code)) return formatted_conversion(code);
        return fail("unrecognized format option " + byte_as_character(code));
    }
  }

  Step int_constant() {
    std::int64_t value = 0;
    for (;;) {
      if (at_end()) return {};
      const char byte = next();
      if (byte == '}') break;
      if (!is_digit(byte)) return fail("bad int constant");
      value = value * 10 + (byte - '0');
      // Checked after every digit, which also keeps the 64-bit value from overflowing. There is no
      // minus sign, and "%{}" pushes 0.
      if (value > std::numeric_limits<std::int32_t>::max()) return fail("int constant too large");
    }
    stack_.push_back(static_cast<std::int32_t>(value));
    return {};
  }

  Step binary(char code) {
    if (stack_.size() < 2) return fail("stack is empty");
    // The right operand was pushed last, so it comes off first: "%{7}%{2}%-" gives 5.
    const std::int32_t y = pop();
    const std::int32_t x = pop();
    std::int32_t result = 0;
    switch (code) {
      case '+': result = from_bits(bits(x) + bits(y)); break;
      case '-': result = from_bits(bits(x) - bits(y)); break;
      case '*': result = from_bits(bits(x) * bits(y)); break;
      case '/':
        if (y == 0) return fail("division by zero");
        // Dividing the smallest value by -1 overflows, which is undefined for both / and %, so -1
        // never reaches either operator.
        result = y == -1 ? from_bits(0u - bits(x)) : x / y;
        break;
      case 'm':
        if (y == 0) return fail("division by zero");
        result = y == -1 ? 0 : x % y;
        break;
      case '&': result = from_bits(bits(x) & bits(y)); break;
      case '|': result = from_bits(bits(x) | bits(y)); break;
      case '^': result = from_bits(bits(x) ^ bits(y)); break;
      case '=': result = x == y; break;
      case '<': result = x < y; break;
      case '>': result = x > y; break;
      case 'A': result = x > 0 && y > 0; break;
      default: result = x > 0 || y > 0; break;  // 'O'
    }
    stack_.push_back(result);
    return {};
  }

  // "%" [":"] flags [width] ["." precision] conversion, starting at its first byte.
  Step formatted_conversion(char byte) {
    enum class Field { Flags, Width, Precision };
    // Moves forward only: once a digit or "." is read, a flag is an invalid specifier.
    Field field = Field::Flags;
    Format format;
    if (byte == ':') {
      if (at_end()) return {};
      byte = next();
    }
    while (!is_conversion(byte)) {
      if (field == Field::Flags && byte == '-') {
        format.left = true;
      } else if (field == Field::Flags && byte == '+') {
        format.sign = true;
      } else if (field == Field::Flags && byte == '#') {
        format.alternate = true;
      } else if (field == Field::Flags && byte == ' ') {
        format.space = true;
      } else if (is_digit(byte)) {
        // A leading 0 is a width digit, not a flag, so "%05d" pads 42 with three spaces.
        if (field == Field::Flags) field = Field::Width;
        const bool width = field == Field::Width;
        std::uint64_t& count = width ? format.width : format.precision;
        const auto digit = static_cast<std::uint64_t>(byte - '0');
        // Guards only the 64-bit count; a width of 70000 passes here and is refused in convert.
        if (count > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
          return fail(width ? "format width overflow" : "format precision overflow");
        }
        count = count * 10 + digit;
      } else if (byte == '.' && field != Field::Precision) {
        // With no digits after it the precision stays 0, the same as none given.
        field = Field::Precision;
      } else {
        return fail("invalid format specifier");
      }
      if (at_end()) return {};
      byte = next();
    }
    return convert(byte, format);
  }

  Step convert(char conversion, const Format& format) {
    // The order of these checks decides the message when several apply. Both size limits must come
    // before formatted(), which allocates the padding.
    if (stack_.empty()) return fail("stack is empty");
    const std::int32_t x = pop();
    if (conversion == 's') return fail("non-number on stack with %s");
    if (format.width > kMaxFieldSize) return fail("format width too large");
    if (format.precision > kMaxFieldSize) return fail("format precision too large");
    out_ += formatted(x, conversion, format);
    return {};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::array<std::int32_t, 9> params_{};
  std::array<std::int32_t, 26> static_variables_{};
  std::array<std::int32_t, 26> dynamic_variables_{};
  std::vector<std::int32_t> stack_;
  std::string out_;
};

}  // namespace

Result<std::string, std::string> expand_capability(std::string_view capability,
                                                          std::span<const std::int32_t> params) {
  return Expander(capability, params).run();
}
