// The text operations shared by every subsystem (positions count from 1; every
// result is a new text), code page 437 upper case, and numbers as text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace stelvan {

// Position of the first t in s at or after start; 0 when there is none.
size_t find_text(size_t start, std::string_view s, std::string_view t);
// s before the first t; all of s when t does not occur.
std::string text_before(std::string_view s, std::string_view t);
// s before the first character that belongs to set; all of s when none does.
std::string text_before_any(std::string_view s, std::string_view set);
// While s begins (ends) with t, that copy of t is removed.
std::string strip_leading(std::string_view s, std::string_view t);
std::string strip_trailing(std::string_view s, std::string_view t);
std::string strip_leading_any(std::string_view s, std::string_view set);
std::string strip_trailing_any(std::string_view s, std::string_view set);
// Every t removed / replaced by u in one left-to-right scan without overlap.
std::string remove_all(std::string_view s, std::string_view t);
std::string replace_all(std::string_view s, std::string_view t, std::string_view u);
// First / last n characters (the whole text when n is larger); error 5 for a negative n.
std::string first_chars(std::string_view s, long n);
std::string last_chars(std::string_view s, long n);
// n blanks; n copies of one character (error 5 for a negative n).
std::string blanks(long n);
std::string repeat_char(long n, char ch);
// a-z and the seven code page 437 small letters that have capitals become capitals.
char upper_char(char ch);
std::string upper_case(std::string_view s);

// Number format of the screen: sign place, digits, one trailing blank (" 132 ").
std::string number_text(long value);
// The same without the trailing blank (" 132", "-5").
std::string str_text(long value);
// Leading blanks skipped, optional sign, digits with an optional decimal point;
// stops at the first character that cannot continue the number; 0 when none.
double read_number(std::string_view text);
// Nearest whole number, an exact half to the even neighbour.
long round_half_even(double value);

}  // namespace stelvan
