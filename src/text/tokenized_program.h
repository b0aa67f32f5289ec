// A GW-BASIC or BASICA program saved in its tokenized form (first byte 255), read back
// into the lines its LIST shows.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace stelvan {

// The most bytes a tokenized program can take: its lines are linked by 16-bit addresses.
constexpr size_t kTokenizedProgramMost = 65536;

struct TokenizedProgram {
  enum class Form { not_tokenized, program, broken };
  Form form = Form::not_tokenized;
  // program: every line as LIST shows it, "NUMBER TEXT" and CR LF, whole however long
  // and whatever its number. The bytes of strings, remarks and DATA are as they stand,
  // so a CR or LF byte among them is there too.
  std::string text;
  size_t broke_at = 0;  // broken: the offset (from 0) of the byte where the structure broke
  std::string why;      // broken: what was wrong there, in a few words
};

// `head` holds the file's first bytes: all of them, or kTokenizedProgramMost + 1 when the
// file is longer. A file whose first byte is not 255 is not_tokenized (a protected
// program, 254, and a QuickBASIC one, 252, among them). One that is 255 is a program when
// its lines hold from the first to the zero link that ends them (the bytes after that are
// not the program's), else broken.
TokenizedProgram read_tokenized_program(std::string_view head);

}  // namespace stelvan
