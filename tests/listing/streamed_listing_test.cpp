// Lines listed in pieces as they are read give the same bytes as the same lines listed
// whole by a plain reference: random lines with lengths around the piece and read buffer
// sizes, tabs and control codes at the edges, widths 16 to 255, each kind of page format
// code and of line ends, batch files and followed include files; and plain lines, copied
// a run at a time, at every width from 1 to 256 on the corpus and on lines around the
// width.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "listing/listing_pages.h"
#include "listing/source_lines.h"
#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "support/listing_start.h"
#include "support/machine.h"
#include "support/source_text.h"
#include "text/text_ops.h"

namespace stelvan {
namespace {

constexpr size_t kReadBuffer = 64 * 1024;
constexpr size_t kPiece = 256;

// The reference: the whole line prepared step by step (reference_prepare) and printed,
// wrapped and counted as one text.
int reference_print_wrapped(Ctx& c, const std::string& text, int width) {
  const std::string delimiters = ":;,. +-><\"";
  int count = 1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    pos += std::min(static_cast<size_t>(width - 16), text.size() - pos);
    size_t word = std::min(text.find_first_of(delimiters, pos), text.size()) - pos;
    if (word < 15) pos += word;
    if (pos == start) pos += std::min(static_cast<size_t>(width - 1), text.size() - pos);
    std::string piece = text.substr(start, pos - start);
    piece.resize(static_cast<size_t>(width - 1), ' ');
    listing_write_line(c, piece + "|");
    ++count;
  }
  return count;
}

void reference_list_line(Ctx& c, const std::string& text) {
  RunState& s = c.st;
  int count = 0;
  if (text.size() > static_cast<size_t>(s.page_width)) {
    if (s.lines_left_seen <= 6) {
      s.lines_left_seen = page_advance(c, 256);
      if (s.lines_left_seen == 0)
        print_banner(c, "", s.source_stack[s.include_level], 197, s.page_width, false);
    }
    if (s.page_width < 16) raise_error(kIllegalFunctionCall);
    count = reference_print_wrapped(c, text, s.page_width);
  } else {
    listing_write_line(c, text);
  }
  s.lines_left_seen = page_advance(c, count);
  if (page_advance(c, 1) == s.printable_lines)
    print_banner(c, " Line Count " + str_text(s.lines_read[s.include_level]) + " ",
                 s.source_stack[s.include_level], 197, s.page_width, false);
}

struct Setting {
  int width;
  int printable_lines;
  std::string eject;
  std::string extension;
  bool follow_includes;
  bool qb_includes;
  LineEnds line_ends;
};

// A context at the start of a listing page, the file given on input channel 1.
struct Listing {
  test::TestMachine m;
  Ctx c{m.io, RunState{}};
  explicit Listing(const Setting& set) {
    EXPECT_EQ(test::start_listing(c, set.width, set.printable_lines, "C:\\SRC" + set.extension), 0);
    c.st.page_eject_code = set.eject;
    c.st.source_extension = set.extension;
    c.st.follow_includes = set.follow_includes;
    m.io.qb_includes = set.qb_includes;
    m.io.line_ends = set.line_ends;
  }
  std::string printed() {
    listing_flush(c);
    return *m.printer;
  }
};

// A random line of about `length` bytes: words and delimiters, some high bytes, and
// tabs and control codes both scattered and crowded at the places where the listing
// cuts a line into pieces (around every multiple of the piece size).
std::string random_line(std::mt19937& rng, size_t length, const std::string& eject) {
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789$\"\xB3\xC4:;,. +-><";
  const std::string special[] = {"\t",   "\f", "\x1b", std::string(1, '\0'),
                                 "\x07", "\n", "\x1f", eject};
  std::string line;
  while (line.size() < length) {
    size_t to_edge = kPiece - line.size() % kPiece;
    bool edge = to_edge <= 2 || to_edge >= kPiece - 1;
    if (edge ? rng() % 2 == 0 : rng() % 40 == 0)
      line += special[rng() % std::size(special)];
    else
      line += rng() % 7 == 0 ? ' ' : plain[rng() % plain.size()];
  }
  return line;
}

size_t random_length(std::mt19937& rng) {
  const size_t near[] = {
      0, 1, 15, 80, 96, 97, 255, kPiece, 2 * kPiece, kReadBuffer, 2 * kReadBuffer};
  switch (rng() % 4) {
    case 0:
      return rng() % 300;
    case 1:
      return rng() % (3 * kReadBuffer);
    default: {
      size_t at = near[rng() % std::size(near)];
      size_t off = rng() % 7;
      return at > off ? at + 3 - off : at + off;
    }
  }
}

std::string first_difference(const std::string& have, const std::string& want) {
  size_t at = static_cast<size_t>(
      std::mismatch(have.begin(), have.end(), want.begin(), want.end()).first - have.begin());
  size_t from = at > 100 ? at - 100 : 0;
  return "first difference at byte " + std::to_string(at) +
         "\n  streamed:  " + ::testing::PrintToString(have.substr(from, 160)) +
         "\n  reference: " + ::testing::PrintToString(want.substr(from, 160));
}

TEST(StreamedListing, MatchesTheWholeLineReference) {
  std::mt19937 rng(20261220);
  // The draws for the comment form and the other near misses, kept apart so that the
  // other draws give the files and settings they always gave.
  std::mt19937 variant(20261221);
  const std::string ejects[] = {"\f", "",
                                "\x1b"
                                "E",
                                "E ", "X"};
  const std::string ends[] = {"\r\n", "\r", "\r\n", "\n", "\n"};
  const LineEnds modes[] = {LineEnds::auto_detect, LineEnds::dos, LineEnds::unix};
  const char* mode_names[] = {"auto", "dos", "unix"};
  for (int round = 0; round < 100; ++round) {
    Setting set{16 + static_cast<int>(rng() % 240),
                5 + static_cast<int>(rng() % 60),
                ejects[rng() % std::size(ejects)],
                rng() % 2 ? ".BAT" : ".BAS",
                rng() % 2 == 0,
                variant() % 2 == 0,
                modes[rng() % std::size(modes)]};
    std::string file;
    int lines = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < lines; ++i) {
      std::string line = random_line(rng, random_length(rng), set.eject);
      // Now and then a line that begins like an include line but is none: a different
      // last letter, a longer first word, nothing after the keyword (then a CR ends the
      // line, which a line feed read the DOS way would not), or a comment that begins
      // like the comment form (held whole when that is followed) but names no file.
      std::string end = i + 1 < lines || rng() % 2 ? ends[rng() % std::size(ends)] : "";
      if (rng() % 5 == 0) {
        std::string blanks(rng() % (2 * kPiece), ' ');
        if (rng() % 2) {
          std::string gap(variant() % (2 * kPiece), ' ');
          std::string keyword = variant() % 2 ? "$INCLUDE" : "$INCLUDX";
          switch (variant() % 4) {
            case 0:
              line = blanks + "$incluDX" + line;
              break;
            case 1:
              line = blanks + (variant() % 2 ? "$INCLUDEONCE" : "$include:") + line;
              break;
            case 2:
              line = blanks + "'" + gap + keyword + line;
              break;
            default:
              line = blanks + (variant() % 2 ? "REM " : "rem") + gap + keyword + line;
              break;
          }
        } else {
          line = blanks + "$INCLUDE";
          end = "\r";
        }
      }
      file += line + end;
    }
    SCOPED_TRACE(::testing::Message()
                 << "round " << round << ": width " << set.width << ", line ends "
                 << mode_names[static_cast<int>(set.line_ends)] << ", page format code "
                 << ::testing::PrintToString(set.eject) << ", " << set.extension
                 << (set.follow_includes ? ", includes followed" : "")
                 << (set.qb_includes ? ", comment form too" : ""));

    Listing reference(set);
    for (const std::string& line : test::source_lines(file, set.line_ends)) {
      reference.c.st.lines_read[1] += 1;
      reference_list_line(reference.c,
                          test::reference_prepare(line, set.eject, set.extension == ".BAT"));
    }

    Listing streamed(set);
    streamed.m.write_file("SRC" + set.extension, file);
    open_source(streamed.c, "C:\\SRC" + set.extension, 1);
    do {
      ASSERT_FALSE(list_source_line(streamed.c));
    } while (!source_at_end(streamed.c, 1));

    std::string want = reference.printed(), have = streamed.printed();
    ASSERT_TRUE(have == want) << first_difference(have, want);
    EXPECT_EQ(streamed.c.st.lines_read[1], reference.c.st.lines_read[1]);
    EXPECT_EQ(streamed.c.st.page_line_count, reference.c.st.page_line_count);
    EXPECT_EQ(streamed.c.st.lines_left_seen, reference.c.st.lines_left_seen);
  }
}

// Every file of the corpus, one after the other; empty when there is no corpus.
std::string corpus_text() {
  std::string corpus = test::corpus_folder();
  if (corpus.empty()) return "";
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::recursive_directory_iterator(corpus))
    if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::string text;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

// Lines around the page width, most of them plain (the fast path's lines), with each kind
// of line end, empty lines, now and then a tab or a control code, and a long line.
std::string lines_around(std::mt19937& rng, int width, size_t bytes) {
  const std::string plain = "ABCDEFGHIJ abcdefghij 0123456789 :;,.+-><\"$%\xB3\xC4";
  const std::string special[] = {"\t", "\f", "\x1b", std::string(1, '\0'), "\n"};
  const std::string ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::string text;
  while (text.size() < bytes) {
    const size_t w = static_cast<size_t>(width);
    const size_t lengths[] = {0,     1,     w > 1 ? w - 2 : 0, w - 1, w, w, w,
                              w + 1, w + 2, rng() % (2 * w)};
    size_t n = rng() % 50 == 0 ? 300 + rng() % 5000 : lengths[rng() % std::size(lengths)];
    std::string line;
    for (size_t i = 0; i < n; ++i) line += plain[rng() % plain.size()];
    if (!line.empty() && rng() % 20 == 0) line[rng() % line.size()] = special[rng() % 5][0];
    text += line + ends[rng() % std::size(ends)];
  }
  return text;
}

// The listing of `file` as the program makes it, or as the reference does: the printed
// bytes, then the number of the error that stopped it, if any.
std::string listed(const Setting& set, const std::string& file, bool reference) {
  Listing listing(set);
  int error = 0;
  try {
    if (reference) {
      for (const std::string& line : test::source_lines(file, set.line_ends)) {
        listing.c.st.lines_read[1] += 1;
        reference_list_line(listing.c,
                            test::reference_prepare(line, set.eject, set.extension == ".BAT"));
      }
    } else {
      listing.m.write_file("SRC" + set.extension, file);
      open_source(listing.c, "C:\\SRC" + set.extension, 1);
      do {
        EXPECT_FALSE(list_source_line(listing.c));
      } while (!source_at_end(listing.c, 1));
    }
  } catch (const BasicError& e) {
    error = e.number;
  }
  const RunState& s = listing.c.st;
  return listing.printed() + "\nerror " + std::to_string(error) + ", lines " +
         std::to_string(s.lines_read[1]) + ", on the page " + std::to_string(s.page_line_count) +
         ", left " + std::to_string(s.lines_left_seen);
}

TEST(StreamedListing, PlainLinesAtEveryWidthMatchTheReference) {
  const std::string corpus = corpus_text();
  std::mt19937 rng(20261231);
  size_t at = 0;  // the next slice of the corpus: all of it over the widths
  const size_t slice = corpus.size() / 512 + 1;
  for (int width = 1; width <= 256; ++width) {
    for (LineEnds mode : {LineEnds::dos, LineEnds::unix}) {
      // A narrow page has no room for the line-count header: page format control off.
      Setting set{
          width, 5 + static_cast<int>(rng() % 60), width >= 40 ? "\f" : "", ".BAS", false, false,
          mode};
      std::string file = corpus.substr(std::min(at, corpus.size()), slice) +
                         lines_around(rng, width, width % 8 == 0 ? kReadBuffer - 9000 : 6000);
      const size_t w = static_cast<size_t>(width);
      if (width % 16 == 0) {
        // Plain lines up to the end of the first read buffer, the last of them with its
        // CR as the buffer's last byte and its LF in the next load; then more lines.
        size_t room = kReadBuffer - file.size();
        while (room - 1 > w) {
          size_t n = room >= w + 3 ? w : 0;
          file += std::string(n, 'w') + "\r\n";
          room -= n + 2;
        }
        file += std::string(room - 1, 'z') + "\r\n" + lines_around(rng, width, kReadBuffer);
      } else if (width % 16 == 8) {
        // Plain lines with the mode's line ends up to the end of the first read buffer, the
        // last line end its last byte; then more lines, and plain lines up to a code 26
        // with bytes after it in the same 64-byte word of the last load.
        const std::string end = mode == LineEnds::unix ? "\n" : "\r\n";
        const size_t line = w + end.size();
        ASSERT_LT(file.size() + 2 * line, kReadBuffer);
        size_t room = kReadBuffer - file.size();
        for (; room >= 2 * line; room -= line) file += std::string(w, 'v') + end;
        const size_t first = room / 2 - end.size();
        file += std::string(first, 'x') + end;
        file += std::string(room - first - 2 * end.size(), 'y') + end;
        ASSERT_EQ(file.size(), kReadBuffer);
        file += lines_around(rng, width, 3000);
        for (int i = 0; i < 5; ++i) file += std::string(rng() % (w + 1), 'p') + end;
        file += "\x1a" + std::string((63 - file.size() % 64) / 2, 'q');
      }
      at += slice;
      SCOPED_TRACE(::testing::Message() << "width " << width << ", line ends "
                                        << (mode == LineEnds::dos ? "dos" : "unix"));
      std::string want = listed(set, file, true), have = listed(set, file, false);
      ASSERT_TRUE(have == want) << first_difference(have, want);
    }
  }
}

// Lines with tabs and control codes whose prepared form is one character shorter than
// the page width, as long, or one longer (then wrapped), among plain lines: a tab's
// blanks, a masked code or a batch file's form feed marker where the room ends.
TEST(StreamedListing, PreparedLinesAroundTheWidthMatchTheReference) {
  const std::string starts[] = {"\t", "\t\t", "ab\tcd\t", "x\fy", "\x1b\tz", "\f"};
  for (int width : {40, 80, 96, 132, 255}) {
    for (const char* extension : {".BAS", ".BAT"}) {
      for (LineEnds mode : {LineEnds::dos, LineEnds::unix}) {
        const Setting set{width, 60, "\f", extension, false, false, mode};
        const std::string end = mode == LineEnds::dos ? "\r\n" : "\n";
        std::string file;
        for (const std::string& start : starts) {
          const size_t prepared =
              test::reference_prepare(start, "\f", set.extension == ".BAT").size();
          for (int off : {-1, 0, 1}) {
            const size_t w = static_cast<size_t>(width + off);
            file += start + std::string(w - prepared, 'w') + end;
            file += std::string(w - prepared, 'p') + start + end;
            file += "PRINT" + end;
          }
        }
        SCOPED_TRACE(::testing::Message()
                     << "width " << width << ", " << extension << ", line ends "
                     << (mode == LineEnds::dos ? "dos" : "unix"));
        std::string want = listed(set, file, true), have = listed(set, file, false);
        ASSERT_TRUE(have == want) << first_difference(have, want);
      }
    }
  }
}

}  // namespace
}  // namespace stelvan
