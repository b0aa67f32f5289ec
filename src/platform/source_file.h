// An input channel: a text file read line by line. A carriage return ends a line and
// a line feed right after it is skipped (read the Unix way, a line feed alone ends a line
// too); code 26 or the end of the data ends the file. A line reaches the reader in pieces
// straight from a fixed read buffer, so that a line of any length, or one that never
// ends, takes no more memory than a short one.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page_buffer.h"

namespace stelvan {

// How source files end their lines: `dos` (a carriage return, the reading above),
// `unix` (a line feed too), or `auto_detect`: a file whose first 64 KiB hold a line feed
// and no carriage return (written on Unix) is read the `unix` way, every other file the
// `dos` way, each file on its own (a pipe by the first bytes it delivers).
enum class LineEnds { auto_detect, dos, unix };

class SourceFile {
 public:
  // What load() returns while a pipe or a device has no byte for the program yet.
  static constexpr int kNoDataYet = -1;

  SourceFile() = default;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile() { close(); }

  // 0, or the error number (53 missing, 70 permission, 75 a folder, 67 too many files).
  // Never waits: a pipe without a writer yet is opened at once and has no data yet.
  int open(const std::string& host_path, LineEnds line_ends = LineEnds::dos);
  bool is_open() const { return fd_ >= 0; }
  void close();
  // After open, for a regular file (size() is not -1): its first bytes, at most `most` of
  // them, read without moving the reading of the file. 0, or the error number.
  int read_head(size_t most, std::string& head) const;
  // Before the first load: `text` is read from now on instead of the file, the DOS way
  // whatever the line ends the file was opened with (a CR ends a line, a lone LF stays in
  // it), to its own end: a code 26 in it is one of its characters. The text goes to an
  // unnamed spool file that is read as the file would have been, and size() is its size.
  // 0, or the error number (the file stays as it was then).
  int read_instead(std::string_view text);

  // Brings the next byte into the read buffer: 0 when it is there or the data has
  // ended; kNoDataYet (wait_for_data, then load again); 57 on a read error, after which
  // load may be called again.
  int load() { return pos_ < len_ && !skip_lf_ ? 0 : load_more(); }
  // After load() gave 0: true when no character is left or the next one is code 26.
  bool at_end() const { return pos_ >= len_ || pos_ == eof_mark_; }
  // After load() gave 0 and at_end() is false: the next byte, left to be read.
  uint8_t next_byte() const { return static_cast<uint8_t>(buf_[pos_]); }
  // After load() gave 0 and at_end() is false: the next bytes of the current line, at
  // most `most` of them, straight from the read buffer (valid until the next load).
  // line_end is true when the line ends after them; its line end is passed over then.
  std::string_view take_piece(size_t most, bool& line_end);
  // After take_piece: whether control codes other than the line end were among the
  // bytes it gave.
  bool piece_had_controls() const { return piece_controls_; }
  // After load() gave 0: the line that begins `from` bytes after the next one, with its
  // line end, when the buffer holds it whole and it has at most `most` characters before
  // its line end; empty otherwise. `controls` tells whether control codes (bytes below
  // 32) other than its line end are in it. Nothing is passed over (pass_over). The
  // buffer reads on for kCopySlack bytes at least past the line's end.
  std::string_view short_line(size_t from, size_t most, bool& controls) const {
    const char* bytes = buf_.data();
    const size_t at = pos_ + from;
    if (at >= eof_mark_) return {};
    controls = false;
    BitWalk walk(controls_.data(), at);
    while (walk.next(at, most)) {
      const size_t end = walk.position();
      // The text of this buffer ends at its first code 26.
      if (end - at > most || end >= eof_mark_) break;
      if (bytes[end] == '\n' && lf_ends_) return {bytes + at, end - at + 1};
      if (bytes[end] == '\r') {
        // A CR that ends the buffer may have its LF in the next one.
        if (end + 1 == len_) break;
        return {bytes + at, end - at + (bytes[end + 1] == '\n' ? 2 : 1)};
      }
      controls = true;
      walk.pass();
    }
    return {};
  }
  // After load() gave 0: the lines that begin `from` bytes after the next one and end in
  // CR LF, as many as follow one another (at most `lines`, which then tells how many),
  // each held whole by the buffer with no other control code and at most `most`
  // characters before its CR LF; empty when there is none. Nothing is passed over.
  std::string_view plain_lines(size_t from, size_t most, int& lines) const {
    const char* bytes = buf_.data();
    const size_t start = pos_ + from;
    size_t at = start;
    int found = 0;
    if (at < eof_mark_) {
      BitWalk walk(controls_.data(), at);
      while (found < lines && walk.next(at, most)) {
        const size_t end = walk.position();
        // The text of this buffer ends at its first code 26 (a control code too), and the
        // byte after it is 0 (see fill): a CR LF found lies before both.
        if (end - at > most || std::memcmp(bytes + end, "\r\n", 2) != 0) break;
        walk.pass();
        // The LF's bit: in this word, or the first of the next (the LF lies before the
        // buffer's end).
        if ((end + 1) % 64 != 0) {
          walk.pass();
        } else {
          walk.bits = *++walk.word & ~uint64_t{1};
          walk.base += 64;
        }
        at = end + 2;
        ++found;
      }
    }
    lines = found;
    return {bytes + start, at - start};
  }
  // Readable bytes after every line the read buffer gives, so that a short line can be
  // copied in one block of a fixed size.
  static constexpr size_t kCopySlack = 128;
  // After load() gave 0, for a file read the unix way: as plain_lines, for lines that end
  // in a line feed alone, each copied to `out` with a CR LF in place of its line feed.
  // `out` has room for `lines` lines of `most` characters with their CR LF, and
  // kCopySlack bytes more. Returns the bytes of the lines with their line feeds, and in
  // `written` the bytes put at `out`.
  size_t plain_lf_lines(size_t from, size_t most, int& lines, char* out, size_t& written) const {
    const size_t at = pos_ + from;
    if (at >= eof_mark_) {
      lines = 0;
      written = 0;
      return 0;
    }
    // Each line is copied in one block of a fixed size that holds the longest: no length
    // to branch on (two sizes only: each is inlined where the listing calls this).
    const char* bytes = buf_.data();
    const BitWalk walk(controls_.data(), at);
    if (most <= 96) return copy_lf_lines<96>(bytes, walk, at, most, lines, out, written);
    if (most <= kCopySlack)
      return copy_lf_lines<kCopySlack>(bytes, walk, at, most, lines, out, written);
    return copy_lf_lines<0>(bytes, walk, at, most, lines, out, written);
  }
  // Whether a line feed alone ends a line (the file is read the unix way).
  bool lf_ends() const { return lf_ends_; }
  // Passes over n bytes that short_line, plain_lines or plain_lf_lines gave.
  void pass_over(size_t n) { pos_ += n; }
  // Waits up to ms milliseconds for a pipe or device to have data.
  void wait_for_data(int ms) const;
  // The bytes taken from the file so far, and its size when opened (-1 for a pipe or
  // device), for the progress of a listing.
  uint64_t bytes_taken() const { return bytes_read_ - (len_ - pos_); }
  int64_t size() const { return size_; }

 private:
  // The control bits of a read buffer walked one by one, from one line's start to its line
  // end: the first control code after a plain line is its line end, and a line longer than
  // `most` is found out at the first word past it, without a search of the rest of the
  // buffer. The index ends with the bit of the 0 after the data (see fill), where every
  // walk stops.
  struct BitWalk {
    const uint64_t* word;  // the word of `bits`
    size_t base;           // the position of its first byte
    uint64_t bits;         // the bits of `word` not yet passed

    BitWalk(const uint64_t* index, size_t at)
        : word(index + at / 64), base(at / 64 * 64), bits(*word & (~uint64_t{0} << (at % 64))) {}

    // The next control code, when it is at most `most` bytes after `at`.
    bool next(size_t at, size_t most) {
      const size_t last = at + most;
      while (bits == 0) {
        base += 64;
        if (base > last) return false;
        bits = *++word;
      }
      return true;
    }
    size_t position() const { return base + static_cast<unsigned>(__builtin_ctzll(bits)); }
    void pass() { bits &= bits - 1; }
  };
  // plain_lf_lines for lines copied in blocks of `Block` bytes (0: as long as each line).
  template <size_t Block>
  static size_t copy_lf_lines(const char* bytes, BitWalk walk, size_t at, size_t most, int& lines,
                              char* out, size_t& written) {
    const size_t start = at;
    char* to = out;
    int found = 0;
    while (found < lines && walk.next(at, most)) {
      const size_t end = walk.position();
      const size_t n = end - at;
      // A code 26 ends the text; the byte after the buffer's is 0 (see fill).
      if (n > most || bytes[end] != '\n') break;
      walk.pass();
      // The block's bytes after a shorter line are overwritten by what follows it.
      std::memcpy(to, bytes + at, Block > 0 ? Block : n);
      to[n] = '\r';
      to[n + 1] = '\n';
      to += n + 2;
      at = end + 1;
      ++found;
    }
    lines = found;
    written = static_cast<size_t>(to - out);
    return at - start;
  }
  int load_more();
  // The first control code of the buffer at or after `at`; `limit` (at most len_) when
  // there is none before it.
  size_t next_control(size_t at, size_t limit) const {
    if (at >= limit) return limit;
    size_t word = at / 64;
    uint64_t bits = controls_[word] & (~uint64_t{0} << (at % 64));
    while (bits == 0) {
      if (++word * 64 >= limit) return limit;
      bits = controls_[word];
    }
    return std::min(limit, word * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
  }
  int fill();  // 0 (bytes read, or the end of the data), kNoDataYet or 57
  int fd_ = -1;
  bool waits_ = false;  // a pipe or device: data may come later
  LineEnds line_ends_ = LineEnds::dos;
  bool lf_ends_ = false;            // a line feed alone ends a line (the unix way)
  bool code_26_ends_ = true;        // a code 26 ends the text (not in a text read instead)
  PageBuffer buf_;                  // page-aligned, for the kernel's copies of the reads
  std::vector<uint64_t> controls_;  // a bit for each byte below 32 in the data and the 0 after it
  size_t pos_ = 0;
  size_t len_ = 0;
  size_t eof_mark_ = 0;  // where the first code 26 of the buffer is (len_ when none)
  bool eof_ = false;
  bool skip_lf_ = false;        // a line ended with a CR at the end of the buffer
  bool piece_controls_ = true;  // see piece_had_controls
  uint64_t bytes_read_ = 0;
  int64_t size_ = -1;
};

}  // namespace stelvan
