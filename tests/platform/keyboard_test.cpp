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

}  // namespace
}  // namespace stelvan
