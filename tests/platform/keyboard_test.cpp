// The type-ahead buffer and the hook in front of it.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "support/scripted_keys.h"

namespace stelvan {
namespace {

KeyPress key(char ch) {
  return KeyPress{static_cast<uint8_t>(ch)};
}

TEST(Keyboard, ScriptsAreReadOnlyWhenTheProgramWaits) {
  Keyboard kb(std::make_unique<ListKeySource>(std::deque<KeyPress>{key('a'), key('b')}));
  kb.flush();  // a flush never eats scripted answers
  EXPECT_FALSE(kb.key_waiting());
  EXPECT_EQ(kb.wait(-1)->ch, 'a');
  EXPECT_EQ(kb.wait(-1)->ch, 'b');
  EXPECT_TRUE(kb.wait(-1)->end_of_input);
}

TEST(Keyboard, InteractiveKeysTypedAheadAreFlushed) {
  // Keys pressed by a person while the program works, before it waits for one.
  auto keys = std::make_unique<test::ScriptedKeys>(std::deque<KeyPress>{}, /*interactive=*/true);
  for (char ch : {'a', 'b'}) keys->interrupt([] { return true; }, key(ch));
  Keyboard kb(std::move(keys));
  EXPECT_TRUE(kb.key_waiting());
  kb.flush();
  EXPECT_FALSE(kb.key_waiting());
}

TEST(Keyboard, TheHookTakesKeysAwayBeforeTheBuffer) {
  Keyboard kb(
      std::make_unique<ListKeySource>(std::deque<KeyPress>{key('x'), key('\x1b'), key('y')}));
  int taken = 0;
  kb.hook = [&](const KeyPress& k) { return k.ch == 27 && ++taken; };
  EXPECT_EQ(kb.wait(-1)->ch, 'x');
  EXPECT_EQ(kb.wait(-1)->ch, 'y');
  EXPECT_EQ(taken, 1);
}

// A source that has ended, as a terminal that went away: the end at every read. It gives
// up after many reads, so that a loop that spins on the end fails instead of hanging.
class EndedSource : public KeySource {
 public:
  explicit EndedSource(bool interactive) : interactive_(interactive) {}
  bool interactive() const override { return interactive_; }
  std::optional<KeyPress> read(int) override {
    if (++reads > 1000) return std::nullopt;
    KeyPress end;
    end.end_of_input = true;
    return end;
  }
  int reads = 0;

 private:
  bool interactive_;
};

TEST(Keyboard, AnEndedSourceIsHandedToTheHookOncePerLookAndNeverSpunOn) {
  for (bool interactive : {true, false}) {
    SCOPED_TRACE(interactive ? "terminal" : "script");
    auto owned = std::make_unique<EndedSource>(interactive);
    EndedSource& source = *owned;
    Keyboard kb(std::move(owned));
    int ends = 0;
    kb.hook = [&](const KeyPress& k) {
      ends += k.end_of_input;
      return k.end_of_input;
    };
    kb.flush();
    EXPECT_FALSE(kb.key_waiting());
    EXPECT_FALSE(kb.take());
    // A terminal is looked at (one read each time), a script is never read unasked.
    EXPECT_EQ(ends, interactive ? 3 : 0);
    EXPECT_EQ(source.reads, interactive ? 3 : 0);
    // A wait gets the end even though the hook takes it.
    auto k = kb.wait(-1);
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->end_of_input);
    EXPECT_FALSE(kb.keys_came());
  }
}

TEST(Keyboard, KeysCameOnceTheSourceGaveOne) {
  Keyboard kb(std::make_unique<ListKeySource>(std::deque<KeyPress>{key('a')}));
  EXPECT_FALSE(kb.keys_came());
  kb.wait(-1);
  EXPECT_TRUE(kb.keys_came());
  EXPECT_TRUE(kb.wait(-1)->end_of_input);
  EXPECT_TRUE(kb.keys_came());
}

}  // namespace
}  // namespace stelvan
