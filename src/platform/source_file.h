// An input channel: a text file read line by line. A carriage return ends a line and
// a line feed right after it is skipped; code 26 or the end of the data ends the file.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace stelvan {

// How source files end their lines: `dos` (a carriage return, the reading above),
// `unix` (a line feed too), or `auto_detect` (decided for each file from its start).
enum class LineEnds { auto_detect, dos, unix };

class SourceFile {
 public:
  SourceFile() = default;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile() { close(); }

  // 0, or the error number (53 missing, 70 permission, 75 a folder, 67 too many files).
  int open(const std::string& host_path);
  bool is_open() const { return fd_ >= 0; }
  // True when no character is left or the next one is code 26.
  bool at_end();
  // The next line without its line end; 62 when already at the end, 57 on a read error.
  int read_line(std::string& line);
  void close();

 private:
  bool fill();       // more bytes into the buffer; false at the end of the data or on error
  bool available();  // a byte at pos_ (after skipping the line feed of a CR line end)
  // How far the line goes on after the bytes read so far (looked up without reading).
  size_t rest_of_line_length();
  int fd_ = -1;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t len_ = 0;
  size_t eof_mark_ = 0;  // where the first code 26 of the buffer is (len_ when none)
  bool eof_ = false;
  int read_error_ = 0;
  bool skip_lf_ = false;  // the last line ended with a CR: a line feed next belongs to it
  // The start of a line whose reading failed, kept so that reading it again loses nothing.
  std::string partial_;
  bool in_line_ = false;
};

}  // namespace stelvan
