// The screen log (--screen-log): what the user saw at every wait, as text a test or a
// bug report can read.
#pragma once
#include <string>

#include "platform/screen.h"

namespace stelvan {

// Appends the visible page to a log as 25 rows of UTF-8 text after a marker line
// "@@ screen row=R col=C visible=V active=A".
class ScreenLog {
 public:
  explicit ScreenLog(std::string path) : path_(std::move(path)) {}
  // false when the log cannot be written.
  bool append(const Screen& screen);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace stelvan
