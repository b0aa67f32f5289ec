// The real terminal: shows the visible screen page with ncursesw, reads keys from the
// terminal (kitty keyboard protocol where offered), and restores the terminal on every
// way out. Reading scripted keys from standard input when it is not a terminal.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace stelvan {

class Terminal {
 public:
  // Takes over the terminal (standard input and output must be terminals); nullptr
  // when that is not possible, with the reason in `refusal` when it is given (no
  // description of the terminal type, or a terminal that cannot move the cursor).
  static std::unique_ptr<Terminal> start(std::string* refusal = nullptr);
  ~Terminal();
  // Draws the visible page (only what changed since the last draw); a window smaller
  // than 80 x 25 shows a notice instead; a resize redraws.
  void render(const Screen& screen);
  // Key presses from the terminal.
  std::unique_ptr<KeySource> key_source();
  // True when the terminal shows fewer than 8 colours.
  bool monochrome() const;
  // Sounds the terminal's bell.
  void bell();
  // Sets the terminal window's title (UTF-8); the title the window had before comes back
  // when the terminal is given back.
  void set_title(std::string_view title);
  // Gives the terminal back as it was; safe to call more than once, and from the
  // crash and signal handlers.
  void stop();

 private:
  Terminal() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Restores the terminal if one is taken over; used by signal and crash handlers and
// every way out of the program.
void restore_terminal();

// Key presses decoded from the bytes of a file descriptor that is not a terminal
// (scripted runs): a key is read only when the program waits for one; the end of the
// data delivers end_of_input.
std::unique_ptr<KeySource> script_key_source(int fd);

}  // namespace stelvan
