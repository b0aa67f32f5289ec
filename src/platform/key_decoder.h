// Turns the bytes a terminal sends into key presses: legacy xterm/VT sequences,
// terminfo key strings, the kitty keyboard protocol, and a lone Escape.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace stelvan {

// Where the decoder gets its bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte (0-255); -1 when none arrives within timeout_ms (-1: wait), -2 at the end.
  virtual int next(int timeout_ms) = 0;
  // Gives a byte back, to be returned by the next call to next(); bytes given back are
  // returned last one first.
  virtual void unget(int byte) = 0;
};

class StringByteSource : public ByteSource {
 public:
  explicit StringByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int next(int) override;
  void unget(int byte) override { pending_.push_back(byte); }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  std::vector<int> pending_;
};

// The key that stands in for Scroll Lock on terminals that cannot report it.
// F12, documented in the README.
inline constexpr const char* kScrollLockStandIn = "F12";

struct KeyDecoder {
  // Extra key strings from terminfo (kcuu1, kend, kich1, ...) mapped to scan codes.
  std::vector<std::pair<std::string, uint8_t>> terminfo_keys;
  // How long to wait after an ESC byte for the rest of a sequence.
  int escape_timeout_ms = 50;
  // Typed text arrives as UTF-8 (a terminal in a UTF-8 locale without the kitty
  // protocol): characters are turned into their code page 437 bytes. Off, every byte
  // from 128 to 255 is a character code of its own (scripted input).
  bool utf8_text = false;

  // The next key press; nullopt when no byte arrives within timeout_ms; a press with
  // end_of_input when the source has ended.
  std::optional<KeyPress> decode(ByteSource& src, int timeout_ms) const;
};

}  // namespace stelvan
