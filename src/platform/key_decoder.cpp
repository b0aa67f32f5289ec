// Decoding of terminal input bytes into PC-style key presses (character code, scan code,
// shift state): raw bytes, CSI and SS3 sequences, terminfo strings and kitty key events.
#include "platform/key_decoder.h"

#include <array>

#include "platform/codepage.h"

namespace stelvan {

int StringByteSource::next(int) {
  if (!pending_.empty()) {
    int b = pending_.back();
    pending_.pop_back();
    return b;
  }
  if (pos_ >= bytes_.size()) return -2;
  return static_cast<uint8_t>(bytes_[pos_++]);
}

namespace {

constexpr int kTimedOut = -1;

constexpr uint8_t kScanBackspace = 14;
constexpr uint8_t kScanTab = 15;
constexpr uint8_t kScanSpace = 57;
constexpr uint8_t kScanF1 = 59;
constexpr uint8_t kScanF6 = 64;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanPageUp = 73;
constexpr uint8_t kScanKeypadMinus = 74;
constexpr uint8_t kScanKeypadCentre = 76;
constexpr uint8_t kScanKeypadPlus = 78;
constexpr uint8_t kScanPageDown = 81;
constexpr uint8_t kScanDelete = 83;
constexpr uint8_t kScanKeypadStar = 55;
constexpr uint8_t kScanF11 = 133;
constexpr uint8_t kScanF12 = 134;

// Longest sequence kept for matching; longer ones are read to their end and dropped.
constexpr size_t kMaxSequence = 64;

// Kitty key codes the decoder treats specially.
constexpr long kKittyCapsLock = 57358;
constexpr long kKittyScrollLock = 57359;
constexpr long kKittyNumLock = 57360;
constexpr long kKittyPause = 57362;
constexpr long kKittyKeypadFirst = 57399;  // KP_0
constexpr long kKittyKeypadLast = 57427;   // KP_BEGIN

// PC scan code of the key that types an ASCII character on a US keyboard (control
// codes: the letter key pressed with Ctrl).
constexpr std::array<uint8_t, 128> make_ascii_scans() {
  std::array<uint8_t, 128> t{};
  auto row = [&t](const char* keys, uint8_t first) {
    for (int i = 0; keys[i] != '\0'; ++i) t[static_cast<uint8_t>(keys[i])] = first + i;
  };
  row("1234567890-=", 2);
  row("!@#$%^&*()_+", 2);
  row("qwertyuiop[]", 16);
  row("QWERTYUIOP{}", 16);
  row("asdfghjkl;'`", 30);
  row("ASDFGHJKL:\"~", 30);
  row("\\zxcvbnm,./", 43);
  row("|ZXCVBNM<>?", 43);
  t[' '] = kScanSpace;
  for (int c = 1; c <= 26; ++c) t[c] = t['a' + c - 1];
  t[8] = kScanBackspace;
  t[9] = kScanTab;
  t[10] = kScanEnter;
  t[13] = kScanEnter;
  t[27] = kScanEscape;
  t[28] = t['\\'];
  t[29] = t[']'];
  t[30] = t['6'];
  t[31] = t['-'];
  t[127] = kScanBackspace;
  return t;
}
constexpr std::array<uint8_t, 128> kAsciiScans = make_ascii_scans();

uint8_t ascii_scan(long code) {
  return code >= 0 && code < 128 ? kAsciiScans[static_cast<size_t>(code)] : 0;
}

// What Shift makes of a key on a US keyboard; for terminals that do not report the
// shifted key themselves.
long us_shifted(long code) {
  static constexpr std::string_view kPlain = "1234567890-=[]\\;',./`";
  static constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if (code < 0 || code >= 128) return code;
  size_t at = kPlain.find(static_cast<char>(code));
  return at == std::string_view::npos ? code : kShifted[at];
}

// Code page 437 letters beyond ASCII that have capitals (small, capital).
constexpr std::array<std::pair<uint8_t, uint8_t>, 7> kCp437Capitals = {
    {{132, 142}, {148, 153}, {129, 154}, {130, 144}, {164, 165}, {134, 143}, {135, 128}}};

uint8_t swap_case(uint8_t b) {
  if (b >= 'a' && b <= 'z') return b - 'a' + 'A';
  if (b >= 'A' && b <= 'Z') return b - 'A' + 'a';
  for (auto [small, capital] : kCp437Capitals) {
    if (b == small) return capital;
    if (b == capital) return small;
  }
  return b;
}

bool is_small_letter(uint8_t b) {
  if (b >= 'a' && b <= 'z') return true;
  for (auto [small, capital] : kCp437Capitals)
    if (b == small) return true;
  return false;
}

bool is_capital_letter(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return true;
  for (auto [small, capital] : kCp437Capitals)
    if (b == capital) return true;
  return false;
}

// Modifier field of a kitty or xterm sequence (1 + bits) as ShiftBits.
uint8_t shift_bits(long mods) {
  long bits = mods > 1 ? mods - 1 : 0;
  uint8_t out = 0;
  if (bits & 1) out |= kShift;
  if (bits & 2) out |= kAlt;
  if (bits & 4) out |= kCtrl;
  if (bits & 64) out |= kCapsLock;
  if (bits & 128) out |= kNumLock;
  return out;
}

KeyPress key(uint8_t ch, uint8_t scan, uint8_t shift = 0) {
  KeyPress k;
  k.ch = ch;
  k.scan = scan;
  k.shift = shift;
  return k;
}

// A cursor or function key: character code 0 and the scan code. F12 stands in for
// Scroll Lock, which most terminals cannot send.
KeyPress extended(uint8_t scan, uint8_t shift = 0) {
  KeyPress k = key(0, scan, shift);
  if (scan == kScanF12) {
    k.scan = kScanScrollLock;
    k.lock_key = true;
  }
  return k;
}

KeyPress ctrl_break() {
  KeyPress k;
  k.ctrl_break = true;
  return k;
}

KeyPress end_of_input() {
  KeyPress k;
  k.end_of_input = true;
  return k;
}

// A decoded sequence: a key, or nothing (an ignored or unknown sequence).
using Decoded = std::optional<KeyPress>;

// Cursor keys, Home/End and F1-F4 by the final byte of CSI and SS3 sequences.
Decoded by_final_letter(int final_byte, uint8_t shift) {
  switch (final_byte) {
    case 'A':
      return extended(kScanUp, shift);
    case 'B':
      return extended(kScanDown, shift);
    case 'C':
      return extended(kScanRight, shift);
    case 'D':
      return extended(kScanLeft, shift);
    case 'H':
      return extended(kScanHome, shift);
    case 'F':
      return extended(kScanEnd, shift);
    case 'E':
      return extended(kScanKeypadCentre, shift);
    case 'P':
      return extended(kScanF1, shift);
    case 'Q':
      return extended(kScanF1 + 1, shift);
    case 'R':
      return extended(kScanF1 + 2, shift);
    case 'S':
      return extended(kScanF1 + 3, shift);
    case 'Z':
      return extended(kScanTab, shift | kShift);  // Shift+Tab
    default:
      return std::nullopt;
  }
}

// CSI <n> ~ keys.
Decoded by_tilde_number(long n, uint8_t shift) {
  switch (n) {
    case 1:
    case 7:
      return extended(kScanHome, shift);
    case 4:
    case 8:
      return extended(kScanEnd, shift);
    case 2:
      return extended(kScanInsert, shift);
    case 3:
      return extended(kScanDelete, shift);
    case 5:
      return extended(kScanPageUp, shift);
    case 6:
      return extended(kScanPageDown, shift);
    case 23:
      return extended(kScanF11, shift);
    case 24:
      return extended(kScanF12, shift);
    default:
      break;
  }
  if (n >= 11 && n <= 15) return extended(static_cast<uint8_t>(kScanF1 + n - 11), shift);
  if (n >= 17 && n <= 21) return extended(static_cast<uint8_t>(kScanF6 + n - 17), shift);
  return std::nullopt;
}

// Keypad keys: kitty codes from KP_0 to KP_BEGIN in order, as the PC keypad delivers
// them (digits and signs with their keypad scan codes, cursor keys as extended keys).
Decoded keypad_key(long code, uint8_t shift) {
  struct Pad {
    uint8_t ch;
    uint8_t scan;
  };
  static constexpr std::array<Pad, kKittyKeypadLast - kKittyKeypadFirst + 1> kPad = {{
      {'0', kScanInsert},
      {'1', kScanEnd},
      {'2', kScanDown},
      {'3', kScanPageDown},
      {'4', kScanLeft},
      {'5', kScanKeypadCentre},
      {'6', kScanRight},
      {'7', kScanHome},
      {'8', kScanUp},
      {'9', kScanPageUp},
      {'.', kScanDelete},       // KP_DECIMAL
      {'/', 53},                // KP_DIVIDE
      {'*', kScanKeypadStar},   // KP_MULTIPLY
      {'-', kScanKeypadMinus},  // KP_SUBTRACT
      {'+', kScanKeypadPlus},   // KP_ADD
      {13, kScanEnter},         // KP_ENTER
      {'=', 13},                // KP_EQUAL
      {',', 51},                // KP_SEPARATOR
      {0, kScanLeft},
      {0, kScanRight},
      {0, kScanUp},
      {0, kScanDown},
      {0, kScanPageUp},
      {0, kScanPageDown},
      {0, kScanHome},
      {0, kScanEnd},
      {0, kScanInsert},
      {0, kScanDelete},
      {0, kScanKeypadCentre},
  }};
  const Pad& p = kPad[static_cast<size_t>(code - kKittyKeypadFirst)];
  if (p.ch == 0) return extended(p.scan, shift);
  return key(p.ch, p.scan, shift);
}

// A kitty key event: code is the key's (unshifted) code point or functional key code,
// shifted the key with Shift when the terminal reports it (-1 otherwise).
Decoded kitty_key(long code, long shifted, uint8_t shift) {
  switch (code) {
    case 27:
      return key(27, kScanEscape, shift);
    case 13:
      return key(13, kScanEnter, shift);
    case 9:
      return (shift & kShift) ? extended(kScanTab, shift) : key(9, kScanTab, shift);
    case 8:
    case 127:
      return key(8, kScanBackspace, shift);
    case kKittyScrollLock: {
      KeyPress k = key(0, kScanScrollLock, shift);
      k.lock_key = true;
      return k;
    }
    case kKittyPause:  // Ctrl+Pause is Ctrl+Break on a PC keyboard
      if (shift & kCtrl) return ctrl_break();
      return std::nullopt;
    case kKittyCapsLock:
    case kKittyNumLock:
      return std::nullopt;
    default:
      break;
  }
  if (code >= kKittyKeypadFirst && code <= kKittyKeypadLast) return keypad_key(code, shift);
  if (code < 32 || code > 0x10FFFF) return std::nullopt;

  bool ascii_letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
  if (shift & kCtrl) {
    if (code == 'c' || code == 'C') return ctrl_break();
    if (ascii_letter) return key(static_cast<uint8_t>(code & 0x1F), ascii_scan(code), shift);
    if (code == '[' || code == '\\' || code == ']')
      return key(static_cast<uint8_t>(code & 0x1F), ascii_scan(code), shift);
  } else if ((shift & kAlt) && ascii_scan(code) != 0) {
    // Alt with a letter or digit key gives the scan code only.
    return extended(ascii_scan(code), shift);
  }

  long cp = code;
  if ((shift & kShift) && !ascii_letter) cp = shifted >= 0 ? shifted : us_shifted(code);
  std::optional<uint8_t> byte;
  if (cp < 128) {
    byte = static_cast<uint8_t>(cp);
  } else {
    byte = unicode_to_cp437(static_cast<char32_t>(cp));
  }
  if (!byte) return std::nullopt;
  uint8_t b = *byte;
  // The program applies Shift and Caps Lock to letters itself: the key reports the small
  // letter. Shift and Caps Lock together give a small letter again.
  bool want_capital = ((shift & kShift) != 0) != ((shift & kCapsLock) != 0);
  if (want_capital && is_small_letter(b)) b = swap_case(b);
  if (!want_capital && is_capital_letter(b) && ((shift & kShift) || (shift & kCapsLock)))
    b = swap_case(b);
  return key(b, ascii_scan(code), shift);
}

// The fields of a sequence's parameters: up to four fields separated by ';', each up to
// three values separated by ':'; -1 for a value not given.
struct Params {
  std::array<std::array<long, 3>, 4> v;
  Params() {
    for (auto& field : v) field.fill(-1);
  }
  long at(size_t field, size_t sub, long fallback) const {
    return v[field][sub] < 0 ? fallback : v[field][sub];
  }
};

Params parse_params(std::string_view text) {
  Params p;
  size_t field = 0;
  size_t sub = 0;
  for (char c : text) {
    if (c == ';') {
      ++field;
      sub = 0;
    } else if (c == ':') {
      ++sub;
    } else if (c >= '0' && c <= '9' && field < 4 && sub < 3) {
      long& value = p.v[field][sub];
      if (value < 0) value = 0;
      if (value < 10'000'000) value = value * 10 + (c - '0');
    }
  }
  return p;
}

class Decoder {
 public:
  Decoder(const KeyDecoder& cfg, ByteSource& src) : cfg_(cfg), src_(src) {}

  // One key; nullopt when the bytes read made none (ignored or unknown).
  Decoded from_byte(int b) {
    switch (b) {
      case 0x1B:
        return escape();
      case 3:
        return ctrl_break();
      case 13:
      case 10:
        return key(13, kScanEnter);
      case 8:
      case 127:
        return key(8, kScanBackspace);
      case 9:
        return key(9, kScanTab);
      case 0:
        return extended(3);  // Ctrl+@, as Ctrl+2 on a PC keyboard
      default:
        break;
    }
    if (b < 128) return key(static_cast<uint8_t>(b), ascii_scan(b));
    if (cfg_.utf8_text && b >= 0xC2 && b <= 0xF4) return utf8_char(b);
    return key(static_cast<uint8_t>(b), 0);
  }

 private:
  int next_in_sequence() { return src_.next(cfg_.escape_timeout_ms); }

  Decoded matched_terminfo(const std::string& seq) const {
    for (const auto& [text, scan] : cfg_.terminfo_keys)
      if (!text.empty() && text == seq) return extended(scan);
    return std::nullopt;
  }

  Decoded escape() {
    int b = next_in_sequence();
    if (b == '[') return csi();
    if (b == 'O') return ss3();
    if (b >= 0) src_.unget(b);
    return key(27, kScanEscape);
  }

  Decoded csi() {
    std::string seq = "\x1b[";
    int final_byte = -1;
    for (int n = 0; final_byte < 0; ++n) {
      int c = next_in_sequence();
      if (c < 0) return std::nullopt;  // cut short: dropped
      if (n == 0 && c == '[') {
        // Linux console function keys: ESC [ [ A to ESC [ [ E.
        int f = next_in_sequence();
        if (f < 0) return std::nullopt;
        seq += static_cast<char>(c);
        seq += static_cast<char>(f);
        if (auto k = matched_terminfo(seq)) return k;
        if (f >= 'A' && f <= 'E') return extended(static_cast<uint8_t>(kScanF1 + f - 'A'));
        return std::nullopt;
      }
      if (c >= 0x20 && c <= 0x3F) {
        if (seq.size() < kMaxSequence) seq += static_cast<char>(c);
        continue;
      }
      if (c >= 0x40 && c <= 0x7E) {
        final_byte = c;
        continue;
      }
      // A byte that cannot be part of a sequence ends it; it starts the next key.
      src_.unget(c);
      return std::nullopt;
    }
    if (seq.size() >= kMaxSequence) return std::nullopt;
    seq += static_cast<char>(final_byte);
    if (auto k = matched_terminfo(seq)) return k;

    std::string_view params(seq.data() + 2, seq.size() - 3);
    if (!params.empty() && params.front() >= '<' && params.front() <= '?')
      return std::nullopt;  // private replies (mode reports, device attributes)
    for (char c : params)
      if (c < '0' || c > ';') return std::nullopt;  // intermediate bytes: not a key
    Params p = parse_params(params);
    if (p.at(1, 1, 1) == 3) return std::nullopt;  // key release
    uint8_t shift = shift_bits(p.at(1, 0, 1));
    switch (final_byte) {
      case 'u': {
        if (p.v[0][0] < 0) return std::nullopt;
        return kitty_key(p.v[0][0], p.v[0][1], shift);
      }
      case '~':
        return by_tilde_number(p.at(0, 0, 0), shift);
      default:
        return by_final_letter(final_byte, shift);
    }
  }

  Decoded ss3() {
    std::string seq = "\x1bO";
    for (;;) {
      int c = next_in_sequence();
      if (c < 0) return std::nullopt;
      if ((c >= '0' && c <= '9') || c == ';') {
        if (seq.size() < kMaxSequence) seq += static_cast<char>(c);
        continue;
      }
      if (c < 0x40 || c > 0x7E) {
        src_.unget(c);
        return std::nullopt;
      }
      if (seq.size() >= kMaxSequence) return std::nullopt;
      seq += static_cast<char>(c);
      if (auto k = matched_terminfo(seq)) return k;
      // An optional modifier digit before the final byte (ESC O 2 P).
      std::string_view params(seq.data() + 2, seq.size() - 3);
      Params p = parse_params(params);
      long mods = p.v[1][0] >= 0 ? p.v[1][0] : p.at(0, 0, 1);
      uint8_t shift = shift_bits(mods);
      return ss3_final(c, shift);
    }
  }

  // Application keypad keys (ESC O M, ESC O j to ESC O y, ESC O X) and the keys
  // shared with CSI.
  static Decoded ss3_final(int c, uint8_t shift) {
    if (c == 'M') return key(13, kScanEnter, shift);
    if (c == 'X') return key('=', 13, shift);
    if (c >= 'p' && c <= 'y') return keypad_key(kKittyKeypadFirst + (c - 'p'), shift);
    switch (c) {
      case 'j':
        return key('*', kScanKeypadStar, shift);
      case 'k':
        return key('+', kScanKeypadPlus, shift);
      case 'l':
        return key(',', 51, shift);
      case 'm':
        return key('-', kScanKeypadMinus, shift);
      case 'n':
        return key('.', kScanDelete, shift);
      case 'o':
        return key('/', 53, shift);
      default:
        return by_final_letter(c, shift);
    }
  }

  // A UTF-8 character typed on a legacy terminal: its code page 437 byte; characters
  // code page 437 lacks are dropped; a malformed sequence gives its first byte as is.
  Decoded utf8_char(int lead) {
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = static_cast<char32_t>(lead & (0x7F >> length));
    std::array<int, 3> tail{};
    int got = 0;
    for (; got < length - 1; ++got) {
      int c = next_in_sequence();
      if (c < 0 || (c & 0xC0) != 0x80) {
        if (c >= 0) src_.unget(c);
        break;
      }
      tail[static_cast<size_t>(got)] = c;
      cp = (cp << 6) | static_cast<char32_t>(c & 0x3F);
    }
    bool complete = got == length - 1;
    if (!complete || !utf8_character_ok(cp, static_cast<size_t>(length))) {
      for (int i = got - 1; i >= 0; --i) src_.unget(tail[static_cast<size_t>(i)]);
      return key(static_cast<uint8_t>(lead), 0);
    }
    auto byte = unicode_to_cp437(cp);
    if (!byte) return std::nullopt;
    return key(*byte, 0);
  }

  const KeyDecoder& cfg_;
  ByteSource& src_;
};

}  // namespace

std::optional<KeyPress> KeyDecoder::decode(ByteSource& src, int timeout_ms) const {
  Decoder decoder(*this, src);
  for (;;) {
    int b = src.next(timeout_ms);
    if (b == kTimedOut) return std::nullopt;
    if (b < 0) return end_of_input();
    if (auto k = decoder.from_byte(b)) return k;
    // Ignored or unknown: go on with the next bytes.
  }
}

}  // namespace stelvan
