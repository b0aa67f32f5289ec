// Reading a tokenized GW-BASIC or BASICA program: its lines walked by their links, the
// coded text of each turned into the text LIST shows for it.
#include "text/tokenized_program.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "text/basic_numbers.h"
#include "text/basic_tokens.h"

namespace stelvan {
namespace {

constexpr uint8_t kTokenizedMark = 0xFF;

// The codes of the numbers in a line's coded text, each followed by its value's bytes
// (lowest first).
constexpr uint8_t kOctalCode = 0x0B;
constexpr uint8_t kHexCode = 0x0C;
constexpr uint8_t kLinePointerCode = 0x0D;  // the address of the byte before a line
constexpr uint8_t kLineNumberCode = 0x0E;
constexpr uint8_t kByteCode = 0x0F;
constexpr uint8_t kZeroCode = 0x11;  // 0x11 to 0x1B stand for 0 to 10, with no bytes after
constexpr uint8_t kTenCode = 0x1B;
constexpr uint8_t kIntegerCode = 0x1C;
constexpr uint8_t kSingleCode = 0x1D;
constexpr uint8_t kDoubleCode = 0x1F;

constexpr uint8_t kTab = 9;

struct Break {
  size_t at;
  std::string_view why;
};

// A line's number and the address it had in the interpreter's memory when it was saved.
struct ProgramLine {
  uint16_t address;
  uint16_t number;
};

// A line pointer met in the text, listed once every line's address is known.
struct PendingPointer {
  size_t text_at;    // where its number goes in the text
  uint16_t address;  // the address it holds
  size_t offset;     // the offset of its code
};

// What was listed last, which decides whether LIST puts a blank before a word or a number:
// a mark (an operator, a blank, a sign), a name or number, or a keyword.
enum class Last { mark, name, keyword };

// The bytes that follow a number code, or nothing for a code no number has.
std::optional<size_t> number_bytes(uint8_t code) {
  switch (code) {
    case kOctalCode:
    case kHexCode:
    case kLinePointerCode:
    case kLineNumberCode:
    case kIntegerCode:
      return 2;
    case kByteCode:
      return 1;
    case kSingleCode:
      return 4;
    case kDoubleCode:
      return 8;
    default:
      if (code >= kZeroCode && code <= kTenCode) return 0;
      return std::nullopt;
  }
}

// A letter, digit or dot: LIST counts these as part of a name or number.
bool is_name_char(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

std::string in_base(unsigned value, int base) {
  std::array<char, 8> digits{};
  char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value, base).ptr;
  std::string text(digits.data(), end);
  for (char& c : text)
    if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

class ProgramReader {
 public:
  explicit ProgramReader(std::string_view head) : head_(head) {}

  uint8_t byte(size_t at) const { return static_cast<uint8_t>(head_[at]); }
  uint16_t word(size_t at) const { return static_cast<uint16_t>(byte(at) | byte(at + 1) << 8); }

  std::string& text() { return text_; }
  const std::vector<PendingPointer>& pointers() const { return pointers_; }
  const std::optional<Break>& broke() const { return broke_; }

  // Lists the coded text that starts at `from` and ends with a 0 at `last` at the latest
  // (an offset inside the head). Returns the offset of that 0, or nothing when the text
  // reaches past `last` without one, or holds a token no table holds (then in broke()).
  std::optional<size_t> list_text(size_t from, size_t last) {
    quote_ = data_ = remark_ = false;
    remark_at_ = 0;
    last_ = Last::mark;
    for (size_t i = from; i <= last;) {
      const uint8_t b = byte(i);
      if (b == 0) return i;
      const bool as_stands = quote_ || data_ || remark_;
      if (b >= kOctalCode && b <= kDoubleCode && !as_stands) {
        const auto bytes = number_bytes(b);
        if (!bytes) {
          broke_ = Break{i, "an unknown number code"};
          return std::nullopt;
        }
        if (i + *bytes >= last) return std::nullopt;
        list_number(i);
        i += 1 + *bytes;
      } else if (b < 0x80) {
        list_character(b);
        ++i;
      } else if (as_stands) {
        list_byte_as_it_stands(i, from);
        ++i;
      } else {
        const size_t length = b >= 0xFD ? 2 : 1;
        if (i + length > last) return std::nullopt;
        const uint16_t code = length == 2 ? static_cast<uint16_t>(b << 8 | byte(i + 1)) : b;
        const std::string_view keyword = basic_token_word(code);
        if (keyword.empty()) {
          broke_ = Break{i, "a token no table holds"};
          return std::nullopt;
        }
        // ELSE is stored after a colon, which LIST does not show.
        if (code == kElseToken && i > from && byte(i - 1) == ':' && text_.ends_with(':'))
          text_.pop_back();
        if (code == kDataToken) data_ = true;
        if (code == kRemToken) {
          remark_ = true;
          remark_at_ = i;
        }
        i += length;
        // WHILE is stored with a + after it, which LIST does not show.
        if (code == kWhileToken && i < last && byte(i) == kPlusToken) ++i;
        list_keyword(code, keyword);
      }
    }
    return std::nullopt;
  }

 private:
  void blank_before(bool wanted) {
    if (wanted) text_ += ' ';
  }

  void list_character(uint8_t c) {
    if (c == '"') quote_ = !quote_;
    if (c == ':' && !quote_) data_ = false;
    if (is_name_char(c)) {
      blank_before(last_ == Last::keyword);
      last_ = Last::name;
    } else {
      last_ = Last::mark;
    }
    text_ += static_cast<char>(c);
  }

  // A byte of a string, a remark or DATA. The remark apostrophe is stored as a colon, REM
  // and the apostrophe's token: LIST shows the apostrophe alone.
  void list_byte_as_it_stands(size_t at, size_t from) {
    if (remark_ && !quote_ && byte(at) == kApostropheToken && remark_at_ == at - 1 &&
        remark_at_ > from && byte(remark_at_ - 1) == ':' && text_.ends_with(":REM")) {
      text_.resize(text_.size() - 4);
      text_ += '\'';
      last_ = Last::mark;
      return;
    }
    text_ += static_cast<char>(byte(at));
  }

  void list_keyword(uint16_t code, std::string_view keyword) {
    if (keyword[0] < 'A' || keyword[0] > 'Z') {
      // An operator: never a blank around it.
      last_ = Last::mark;
    } else if (code == kFnToken || code == kUsrToken) {
      // FN and USR run into the name after them.
      blank_before(last_ != Last::mark);
      last_ = Last::mark;
    } else {
      blank_before(last_ != Last::mark);
      last_ = keyword.back() == '(' ? Last::mark : Last::keyword;
    }
    text_ += keyword;
  }

  void list_number(size_t at) {
    blank_before(last_ == Last::keyword);
    last_ = Last::name;
    const uint8_t code = byte(at);
    const size_t value_at = at + 1;
    switch (code) {
      case kOctalCode:
        text_ += "&O" + in_base(word(value_at), 8);
        break;
      case kHexCode:
        text_ += "&H" + in_base(word(value_at), 16);
        break;
      case kLinePointerCode:
        pointers_.push_back({text_.size(), word(value_at), at});
        break;
      case kLineNumberCode:
        text_ += std::to_string(word(value_at));
        break;
      case kByteCode:
        text_ += std::to_string(byte(value_at));
        break;
      case kIntegerCode:
        text_ += std::to_string(static_cast<int16_t>(word(value_at)));
        break;
      case kSingleCode: {
        std::array<uint8_t, 4> bytes{};
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = byte(value_at + k);
        text_ += listed_single(bytes);
        break;
      }
      case kDoubleCode: {
        std::array<uint8_t, 8> bytes{};
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = byte(value_at + k);
        text_ += listed_double(bytes);
        break;
      }
      default:
        text_ += std::to_string(code - kZeroCode);
        break;
    }
  }

  std::string_view head_;
  std::string text_;
  std::vector<PendingPointer> pointers_;
  std::optional<Break> broke_;
  bool quote_ = false;
  bool data_ = false;
  bool remark_ = false;
  size_t remark_at_ = 0;  // the offset of the REM that began the remark
  Last last_ = Last::mark;
};

TokenizedProgram broken_at(Break broke) {
  TokenizedProgram program;
  program.form = TokenizedProgram::Form::broken;
  program.broke_at = broke.at;
  program.why = broke.why;
  return program;
}

}  // namespace

TokenizedProgram read_tokenized_program(std::string_view head) {
  if (head.empty() || static_cast<uint8_t>(head[0]) != kTokenizedMark) return {};
  ProgramReader reader(head);
  std::string& text = reader.text();
  std::vector<ProgramLine> lines;
  // Each line is its link (the address of the next line), its number, its coded text
  // and a 0. The addresses are those the lines had in memory: the first line's link less
  // the offset of the second line gives the address of the file's offset 0, the base.
  size_t base = 0;
  size_t at = 1;
  for (;;) {
    if (at + 2 > head.size())
      return broken_at({at, "the program's end is past the end of the file"});
    const uint16_t link = reader.word(at);
    if (link == 0) break;
    if (at + 4 > head.size()) return broken_at({at + 2, "a line number past the end of the file"});
    const uint16_t number = reader.word(at + 2);
    if (!lines.empty() && number <= lines.back().number)
      return broken_at({at + 2, "line numbers not ascending"});
    const size_t text_at = at + 4;
    text += std::to_string(number);
    // LIST puts a blank after the number unless the line begins with a tab.
    if (text_at >= head.size() || reader.byte(text_at) != kTab) text += ' ';
    size_t next = 0;
    if (lines.empty()) {
      const auto end = reader.list_text(text_at, head.size() - 1);
      if (const std::optional<Break>& broke = reader.broke()) return broken_at(*broke);
      if (!end) return broken_at({at, "a line end past the end of the file"});
      next = *end + 1;
      if (link < next) return broken_at({at, "a link below its line's end"});
      base = link - next;
    } else {
      if (link < base + text_at + 1) return broken_at({at, "a link below its line's end"});
      next = link - base;
      if (next > head.size()) return broken_at({at, "a link past the end of the file"});
      const auto end = reader.list_text(text_at, next - 1);
      if (const std::optional<Break>& broke = reader.broke()) return broken_at(*broke);
      if (!end) return broken_at({next - 1, "no line end where a link points"});
      if (*end != next - 1) return broken_at({*end, "a line end before where its link points"});
    }
    text += "\r\n";
    lines.push_back({static_cast<uint16_t>(base + at), number});
    at = next;
  }

  // A line pointer holds the address of the byte before its line: the 0 that ends the
  // line before, or offset 0 for the first line.
  std::string listed;
  listed.reserve(text.size());
  size_t copied = 0;
  for (const PendingPointer& pointer : reader.pointers()) {
    const auto line = std::ranges::lower_bound(lines, pointer.address + 1u, {},
                                               [](const ProgramLine& l) { return l.address + 0u; });
    if (line == lines.end() || line->address != pointer.address + 1u)
      return broken_at({pointer.offset, "a line pointer to no line"});
    listed.append(text, copied, pointer.text_at - copied);
    listed += std::to_string(line->number);
    copied = pointer.text_at;
  }
  listed.append(text, copied);

  TokenizedProgram program;
  program.form = TokenizedProgram::Form::program;
  program.text = std::move(listed);
  return program;
}

}  // namespace stelvan
