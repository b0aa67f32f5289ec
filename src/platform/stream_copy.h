// A source that is a stream (standard input, a pipe, a FIFO, a character device) copied
// whole to a private temporary file before it is listed: the title page tells the file's
// size before its first line.
#pragma once
#include <cstdint>
#include <string>

namespace stelvan {

struct StreamCopy {
  std::string host_path;  // where the copy is read: /proc/self/fd/N ("" when not made)
  uint64_t size = 0;
  std::string problem;   // why there is no copy, in the host's words
  bool stopped = false;  // a stop signal came while the stream was read
};

// True when the host path names an existing stream rather than a file or a folder.
bool is_stream_path(const std::string& host_path);

// Reads the stream at host_path ("" for standard input) to its end into a file made in
// the temporary folder ($TMPDIR, else /tmp) that only this user may read. The file has
// no name in the folder, so nothing of it stays behind however the run ends; it stays
// open until the program exits. Reading waits for the stream's writer as long as it
// takes, and for the stop signals of platform/run_signals.h: one of them ends the copy
// (stopped, and the signal taken).
StreamCopy copy_stream(const std::string& host_path);

}  // namespace stelvan
