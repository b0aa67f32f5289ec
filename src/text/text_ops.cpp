// Text operations on 8-bit texts, written as single linear scans.
#include "text/text_ops.h"

#include <cmath>

#include "platform/codepage.h"
#include "platform/error_numbers.h"

namespace stelvan {

namespace {
bool in_set(char ch, std::string_view set) {
  return set.find(ch) != std::string_view::npos;
}
}  // namespace

// Positions count from 1 and 0 means not found: "an" in "banana" from start 3 gives 4. A start of
// 0 counts as 1; one just past the end is still accepted, where an empty t is found.
size_t find_text(size_t start, std::string_view s, std::string_view t) {
  if (start < 1) start = 1;
  if (start > s.size() + 1) return 0;
  size_t p = s.find(t, start - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

// The whole of s comes back when t does not occur; an empty t matches at once and gives an empty
// text.
std::string text_before(std::string_view s, std::string_view t) {
  size_t p = s.find(t);
  return std::string(p == std::string_view::npos ? s : s.substr(0, p));
}

std::string text_before_any(std::string_view s, std::string_view set) {
  size_t p = s.find_first_of(set);
  return std::string(p == std::string_view::npos ? s : s.substr(0, p));
}

// Removes whole copies of t only: "ababa" without leading "ab" is "a". The empty-t test matters,
// since the loop would otherwise never advance.
std::string strip_leading(std::string_view s, std::string_view t) {
  if (s.empty() || t.empty() || t.size() > s.size()) return std::string(s);
  size_t p = 0;
  while (s.size() - p >= t.size() && s.compare(p, t.size(), t) == 0) p += t.size();
  return std::string(s.substr(p));
}

std::string strip_trailing(std::string_view s, std::string_view t) {
  if (s.empty() || t.empty() || t.size() > s.size()) return std::string(s);
  size_t end = s.size();
  while (end >= t.size() && s.compare(end - t.size(), t.size(), t) == 0) end -= t.size();
  return std::string(s.substr(0, end));
}

std::string strip_leading_any(std::string_view s, std::string_view set) {
  size_t p = 0;
  while (p < s.size() && in_set(s[p], set)) ++p;
  return std::string(s.substr(p));
}

std::string strip_trailing_any(std::string_view s, std::string_view set) {
  size_t end = s.size();
  while (end > 0 && in_set(s[end - 1], set)) --end;
  return std::string(s.substr(0, end));
}

std::string remove_all(std::string_view s, std::string_view t) {
  return replace_all(s, t, "");
}

// Text put in is not searched again, so u may contain t: "aaa" with "aa" replaced by "a" gives
// "aa". An empty t would match forever, hence the early return.
std::string replace_all(std::string_view s, std::string_view t, std::string_view u) {
  if (t.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t p = 0;
  for (;;) {
    size_t q = s.find(t, p);
    if (q == std::string_view::npos) break;
    out.append(s.substr(p, q - p));
    out.append(u);
    p = q + t.size();
  }
  out.append(s.substr(p));
  return out;
}

// The sign is tested before the cast, which would turn a negative n into a huge length; an n
// beyond the end gives all of s.
std::string first_chars(std::string_view s, long n) {
  if (n < 0) raise_error(kIllegalFunctionCall);
  return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string last_chars(std::string_view s, long n) {
  if (n < 0) raise_error(kIllegalFunctionCall);
  size_t k = static_cast<size_t>(n);
  // Comparing first keeps the unsigned subtraction from wrapping when k exceeds the length.
  return std::string(k >= s.size() ? s : s.substr(s.size() - k));
}

std::string blanks(long n) {
  return repeat_char(n, ' ');
}

std::string repeat_char(long n, char ch) {
  if (n < 0) raise_error(kIllegalFunctionCall);
  return std::string(static_cast<size_t>(n), ch);
}

char upper_char(char ch) {
  // The cast keeps codes from 128 up positive where char is signed.
  return static_cast<char>(cp437_upper(static_cast<uint8_t>(ch)));
}

std::string upper_case(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = upper_char(ch);
  return out;
}

// The sign column is kept for positive numbers: 53 gives " 53", -5 gives "-5".
std::string str_text(long value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
}

std::string number_text(long value) {
  return str_text(value) + " ";
}

// Reads the longest numeric start and ignores the rest: " -12.5x" is -12.5, "1E3" is 1, and a text
// without digits is 0.
double read_number(std::string_view text) {
  size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
  double value = 0;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9')
    value = value * 10 + (text[p++] - '0');
  if (p < text.size() && text[p] == '.') {
    ++p;
    double scale = 0.1;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
      value += (text[p++] - '0') * scale;
      scale /= 10;
    }
  }
  return negative ? -value : value;
}

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
long round_half_even(double value) {
  return std::lrint(std::nearbyint(value));
}

}  // namespace stelvan
