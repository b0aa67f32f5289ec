// The program's lines on standard error: the line of each failure and, in batch mode on
// a terminal, the progress line redrawn in place.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace stelvan {

class StatusLine {
 public:
  // Lines go to the host file descriptor fd (-1: they are only kept, as for tests); the
  // progress line is drawn only when `progress` is true (standard error a terminal).
  void set_output(int fd, bool progress) {
    fd_ = fd;
    progress_ = progress;
  }
  bool shows_progress() const { return progress_; }
  // While held (the terminal shows the screens) lines wait for release().
  void hold(bool on) { held_ = on; }
  // One line; its line end is added.
  void line(std::string_view text);
  // Redraws the progress line when it has changed, at most ten times a second.
  void progress(std::string_view text);
  // Takes the progress line away.
  void clear_progress();
  // Writes the lines that waited.
  void release();
  // Every line so far, each with its line end.
  const std::string& lines() const { return lines_; }

 private:
  void send(std::string_view bytes);

  int fd_ = -1;
  bool progress_ = false;
  bool held_ = false;
  bool drawn_ = false;  // a progress line is on the terminal
  int64_t drawn_at_ms_ = 0;
  std::string drawn_text_;
  std::string lines_;
  std::string waiting_;
};

}  // namespace stelvan
