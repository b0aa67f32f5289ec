// Terminal bytes to key presses: legacy sequences, terminfo strings, the kitty protocol,
// the lone Escape, and what is dropped.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace stelvan {
namespace {

// Feeds byte strings to the key decoder and compares the key presses that come out. decode_all
// runs the decoder until the input ends, and expect_keys compares its result with a list of
// Expected values, whose defaults stand for a plain key without modifiers. The large table covers
// a decoder with its default settings; the later tests set terminfo strings or UTF-8 text, or use
// byte sources that fall silent.
struct Expected {
  int ch;
  int scan;
  int shift = 0;
  bool lock_key = false;
  bool ctrl_break = false;
  bool end_of_input = false;
};

// The end-of-input press is kept as the last element, so the caller can tell a finished input from
// a decoder that stopped early with no key.
std::vector<KeyPress> decode_all(const KeyDecoder& decoder, const std::string& bytes) {
  StringByteSource src(bytes);
  std::vector<KeyPress> keys;
  // The limit keeps a decoder that never reports the end from hanging the test; it is far above
  // the number of keys a case here expects.
  for (int guard = 0; guard < 100; ++guard) {
    auto k = decoder.decode(src, 0);
    if (!k) break;
    keys.push_back(*k);
    if (k->end_of_input) break;
  }
  return keys;
}

void expect_keys(const KeyDecoder& decoder, const std::string& bytes,
                 const std::vector<Expected>& want, const std::string& what) {
  std::vector<KeyPress> got = decode_all(decoder, bytes);
  // One more than wanted, for the end-of-input press. The fatal check also guards the indexing
  // below and the call of back(), since it leaves this function when the sizes differ.
  ASSERT_EQ(got.size(), want.size() + 1) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    const KeyPress& k = got[i];
    const Expected& e = want[i];
    EXPECT_EQ(k.ch, e.ch) << what << " key " << i;
    EXPECT_EQ(k.scan, e.scan) << what << " key " << i;
    EXPECT_EQ(k.shift, e.shift) << what << " key " << i;
    EXPECT_EQ(k.lock_key, e.lock_key) << what << " key " << i;
    EXPECT_EQ(k.ctrl_break, e.ctrl_break) << what << " key " << i;
    EXPECT_FALSE(k.end_of_input) << what << " key " << i;
  }
  EXPECT_TRUE(got.back().end_of_input) << what << ": the input must end after the keys";
}

constexpr Expected kEscape{27, 1};
constexpr Expected kUp{0, 72};
constexpr Expected kScrollLock{0, 70, 0, true};
// Ctrl+Break carries neither a character nor a scan code; only the flag tells it from an empty
// key.
constexpr Expected kBreak{0, 0, 0, false, true};

struct Case {
  const char* what;
  // A \x escape takes in all hex digits that follow it, so a literal must be split where the next
  // character is one: "\x1b" "c" is two bytes, while "\x1bc" would be read as a single number.
  std::string bytes;
  std::vector<Expected> keys;
};

TEST(KeyDecoder, DecodesTerminalBytes) {
  // The modifier parameter in a sequence is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Caps
  // Lock 64, Num Lock 128. So 7 is Alt and Ctrl (1+2+4), and 66 is Shift with Caps Lock (1+1+64),
  // which cancel each other and give a small a.
  const std::vector<Case> cases = {
      // Plain bytes
      {"CR", "\r", {{13, 28}}},
      {"LF", "\n", {{13, 28}}},
      {"DEL is Backspace", "\x7f", {{8, 14}}},
      {"BS", "\x08", {{8, 14}}},
      {"Tab", "\t", {{9, 15}}},
      {"Ctrl+C", "\x03", {kBreak}},
      {"letters, digit, space", "aZ5 ", {{'a', 30}, {'Z', 44}, {'5', 6}, {' ', 57}}},
      {"high bytes pass as they are", "\x81\xC5", {{0x81, 0}, {0xC5, 0}}},
      // Legacy cursor and function keys
      {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, {0, 80}, {0, 77}, {0, 75}}},
      {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, {0, 80}, {0, 77}, {0, 75}}},
      {"Home and End", "\x1b[H\x1b[F\x1bOH\x1bOF", {{0, 71}, {0, 79}, {0, 71}, {0, 79}}},
      {"End, Insert, Home, Delete with tilde",
       "\x1b[4~\x1b[8~\x1b[2~\x1b[1~\x1b[7~\x1b[3~",
       {{0, 79}, {0, 79}, {0, 82}, {0, 71}, {0, 71}, {0, 83}}},
      {"page keys", "\x1b[5~\x1b[6~", {{0, 73}, {0, 81}}},
      {"F1-F4", "\x1bOP\x1bOS\x1b[11~\x1b[14~", {{0, 59}, {0, 62}, {0, 59}, {0, 62}}},
      {"F5, F10, F11", "\x1b[15~\x1b[21~\x1b[23~", {{0, 63}, {0, 68}, {0, 133}}},
      {"F12 stands in for Scroll Lock", "\x1b[24~", {kScrollLock}},
      {"Linux console F1", "\x1b[[A", {{0, 59}}},
      {"Shift+Up", "\x1b[1;2A", {{0, 72, kShift}}},
      {"Ctrl+Alt+End", "\x1b[1;7F", {{0, 79, kCtrl | kAlt}}},
      {"Up with Num Lock", "\x1b[1;129A", {{0, 72, kNumLock}}},
      // The lone Escape
      {"lone ESC at the end of input", "\x1b", {kEscape}},
      {"ESC then c: Escape and c",
       "\x1b"
       "c",
       {kEscape, {'c', 46}}},
      {"ESC ESC", "\x1b\x1b", {kEscape, kEscape}},
      {"ESC then an arrow", "\x1b\x1b[A", {kEscape, kUp}},
      // Kitty keyboard protocol
      {"kitty Escape", "\x1b[27u", {kEscape}},
      {"kitty Escape with Caps Lock", "\x1b[27;65u", {{27, 1, kCapsLock}}},
      {"kitty Escape with Num Lock", "\x1b[27;129u", {{27, 1, kNumLock}}},
      {"kitty Escape with Shift", "\x1b[27;2u", {{27, 1, kShift}}},
      {"kitty Scroll Lock", "\x1b[57359u", {kScrollLock}},
      {"kitty Scroll Lock release ignored", "\x1b[57359;1:3u", {}},
      {"kitty press, repeat, release",
       "\x1b[57359;1:1u\x1b[57359;1:2u\x1b[57359;1:3u",
       {kScrollLock, kScrollLock}},
      {"kitty Ctrl+c is Ctrl+Break", "\x1b[99;5u", {kBreak}},
      {"kitty Shift+a", "\x1b[97;2u", {{'A', 30, kShift}}},
      {"kitty Caps Lock a", "\x1b[97;65u", {{'A', 30, kCapsLock}}},
      {"kitty Shift+Caps Lock a", "\x1b[97;66u", {{'a', 30, kShift | kCapsLock}}},
      {"kitty shifted key reported", "\x1b[59:58;2u", {{':', 39, kShift}}},
      {"kitty Shift+; without the shifted key", "\x1b[59;2u", {{':', 39, kShift}}},
      {"kitty Ctrl+a", "\x1b[97;5u", {{1, 30, kCtrl}}},
      {"kitty Enter, Tab, Backspace", "\x1b[13u\x1b[9u\x1b[127u", {{13, 28}, {9, 15}, {8, 14}}},
      {"kitty Shift+Tab", "\x1b[9;2u", {{0, 15, kShift}}},
      {"kitty lock and modifier keys ignored",
       "\x1b[57358u\x1b[57360u\x1b[57441;2u\x1b[57452u",
       {}},
      {"kitty keypad",
       "\x1b[57406u\x1b[57425u\x1b[57424u\x1b[57414u",
       {{'7', 71}, {0, 82}, {0, 79}, {13, 28}}},
      {"kitty text beyond Latin-1", "\x1b[9472u", {{0xC4, 0}}},  // U+2500
      {"kitty Latin-1 text is code page 437", "\x1b[233u", {{0x82, 0}}},
      {"kitty caps on a code page 437 letter", "\x1b[228;65u", {{142, 0, kCapsLock}}},
      {"kitty text without a code page 437 glyph", "\x1b[8364u", {}},  // euro sign
      // Dropped and unknown sequences
      {"unknown CSI swallowed", "\x1b[99;99;99zq", {{'q', 16}}},
      {"unknown tilde key swallowed", "\x1b[200~x", {{'x', 45}}},
      {"device attributes reply swallowed", "\x1b[?62;22cx", {{'x', 45}}},
      {"kitty flags reply swallowed", "\x1b[?9ux", {{'x', 45}}},
      {"unknown SS3 swallowed", "\x1bOzq", {{'q', 16}}},
      {"sequence cut short at the end", "\x1b[1;", {}},
      {"control byte inside a sequence starts the next key", "\x1b[1\r", {{13, 28}}},
  };
  KeyDecoder decoder;
  // One decoder serves all the cases. It is passed as const and each case gets a byte source of
  // its own, so no unread bytes pass from one case to the next.
  for (const Case& c : cases) expect_keys(decoder, c.bytes, c.keys, c.what);
}

TEST(KeyDecoder, TerminfoStringsComeFirst) {
  KeyDecoder decoder;
  // The first string contradicts the built-in table on purpose: there it is End (79), here 71 must
  // win. Scan code 134 must come out as Scroll Lock, the same press that F12 gives above.
  decoder.terminfo_keys = {{"\x1b[4~", 71}, {"\x1b[G", 79}, {"\x1bOw", 134}};
  expect_keys(decoder, "\x1b[4~\x1b[G\x1bOw", {{0, 71}, {0, 79}, kScrollLock}, "terminfo");
}

TEST(KeyDecoder, Utf8TextFromLegacyTerminals) {
  KeyDecoder decoder;
  decoder.utf8_text = true;
  // C3 A9 is U+00E9, which is 0x82 in code page 437, and E2 94 80 is U+2500, which is 0xC4.
  // Without utf8_text such high bytes pass one by one, as in the table above.
  expect_keys(decoder, "\xC3\xA9\xE2\x94\x80", {{0x82, 0}, {0xC4, 0}}, "e acute, box line");
  // The three bytes of the euro sign are used up together and give no key, so the letter after
  // them is the first press.
  expect_keys(decoder,
              "\xE2\x82\xAC"
              "a",
              {{'a', 30}}, "euro sign has no glyph");
  // C3 needs a continuation byte and the letter is not one, so neither byte may be lost.
  expect_keys(decoder,
              "\xC3"
              "a",
              {{0xC3, 0}, {'a', 30}}, "broken sequence: the bytes as they are");
}

TEST(KeyDecoder, WaitsAreReportedAsNoKey) {
  // A source with nothing yet: the decoder reports no key rather than end of input.
  class Silent : public ByteSource {
   public:
    int next(int) override { return -1; }
    void unget(int) override {}
  } silent;
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.decode(silent, 10).has_value());

  // ESC and then nothing within the escape time: a lone Escape.
  class EscThenSilence : public ByteSource {
   public:
    // Only the first call gives the ESC byte; each later call returns -1, as a terminal does when
    // nothing more is typed.
    int next(int) override { return sent_++ == 0 ? 0x1b : -1; }
    void unget(int) override {}

   private:
    int sent_ = 0;
  } esc;
  auto k = decoder.decode(esc, 10);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->ch, 27);
  EXPECT_EQ(k->scan, 1);
}

TEST(KeyDecoder, OverlongSequenceIsDroppedWhole) {
  // The final ~ must be swallowed with the digits. If the decoder gave up partway, the remaining
  // digits would turn up as keys before the x.
  std::string bytes = "\x1b[" + std::string(1000, '1') + "~x";
  KeyDecoder decoder;
  expect_keys(decoder, bytes, {{'x', 45}}, "long sequence");
}

}  // namespace
}  // namespace stelvan
