// Key presses with character code, scan code and shift/lock state, a type-ahead
// buffer, and the hook through which the pause-key traps take presses away.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace stelvan {

// Shift-state bits of a key press (as the keyboard reports them when the key goes down).
enum ShiftBits : uint8_t {
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
  kNumLock = 8,
  kCapsLock = 16,
};

// Scan codes the program looks at.
enum ScanCode : uint8_t {
  kScanEscape = 1,
  kScanEnter = 28,
  kScanScrollLock = 70,
  kScanUp = 72,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanInsert = 82,
};

struct KeyPress {
  uint8_t ch = 0;             // character code; 0 for an extended key (cursor, function keys)
  uint8_t scan = 0;           // keyboard scan code
  uint8_t shift = 0;          // ShiftBits
  bool ctrl_break = false;    // Ctrl+Break (Ctrl+C on the host)
  bool end_of_input = false;  // the source has ended: a script's keys ran out, or the
                              // terminal went away (hung up, or an error reading it)
  bool lock_key = false;      // a lock key (Scroll Lock) that delivers no character
};

// Where key presses come from: a terminal, scripted bytes, or a test's list.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when presses arrive by themselves (a person at a terminal), so that waiting
  // keys can be looked for and discarded; false for scripts, which are read only when
  // the program waits for a key.
  virtual bool interactive() const = 0;
  // The next press; nullopt when none arrives within timeout_ms (-1: wait for one), or
  // when a signal ends the wait early; once the source has ended, a press with
  // end_of_input at every call.
  virtual std::optional<KeyPress> read(int timeout_ms) = 0;
  // Lets up to timeout_ms pass, less when a key (of an interactive source) or a signal
  // comes first; nothing is read.
  virtual void idle(int timeout_ms);
};

class Keyboard {
 public:
  explicit Keyboard(std::unique_ptr<KeySource> source) : source_(std::move(source)) {}

  // Sees every press before the type-ahead buffer; returning true takes it away.
  std::function<bool(const KeyPress&)> hook;

  // Interactive sources: moves presses that have arrived through the hook into the buffer;
  // the end of the source goes through the hook once per call. Scripts are not read.
  void pump();
  // Lets up to timeout_ms pass, less when a key or a signal comes first.
  void idle(int timeout_ms) { source_->idle(timeout_ms); }
  bool key_waiting();
  // Takes the next press from the buffer, without waiting.
  std::optional<KeyPress> take();
  // Waits at most timeout_ms (-1: for ever) for a press that passes the hook; the end of
  // the source and Ctrl+Break are returned also when the hook takes them.
  std::optional<KeyPress> wait(int timeout_ms);
  // Discards the presses typed ahead.
  void flush();
  // Puts a press into the buffer as if typed ahead (after the hook).
  void type_ahead(const KeyPress& key);
  bool interactive() const { return source_->interactive(); }
  // True once the source has given a press other than its end.
  bool keys_came() const { return keys_came_; }
  void set_source(std::unique_ptr<KeySource> source) {
    source_ = std::move(source);
    keys_came_ = false;
  }

 private:
  bool pass(const KeyPress& key);
  std::optional<KeyPress> read(int timeout_ms);
  std::unique_ptr<KeySource> source_;
  std::deque<KeyPress> buffer_;
  bool keys_came_ = false;
};

// A script held in memory: hands out its presses when the program waits for a key, then
// the end of input (the platform's keyboard until a terminal or a script is attached).
class ListKeySource : public KeySource {
 public:
  explicit ListKeySource(std::deque<KeyPress> keys = {}) : keys_(std::move(keys)) {}
  bool interactive() const override { return false; }
  std::optional<KeyPress> read(int timeout_ms) override;

 private:
  std::deque<KeyPress> keys_;
};

}  // namespace stelvan
