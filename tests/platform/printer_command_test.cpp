// Tests of printer command words, quoted as in a shell, and of printer targets.
#include "platform/printer_command.h"

#include <gtest/gtest.h>

#include "platform/printer_target.h"

namespace stelvan {
namespace {

// Splits printer commands into words and checks whole printer targets, with lists of accepted and
// refused input for each. split_command_words follows shell quoting but runs no shell, so unquoted
// operators are refused, while $, ~ and wildcards stay plain text.
TEST(PrinterCommandWords, AreQuotedAsInAShellAndNothingIsExpanded) {
  struct Case {
    const char* command;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"lp -d office", {"lp", "-d", "office"}},
      {"  lp\t-d  office  ", {"lp", "-d", "office"}},
      {"tee \"out put.prn\"", {"tee", "out put.prn"}},
      {"a 'b  c' d", {"a", "b  c", "d"}},
      {"a\\ b", {"a b"}},
      {"x'y'\"z\"w", {"xyzw"}},
      {"\"a\\\"b\" \"a\\\\b\" \"a\\$b\" \"a\\nb\"", {"a\"b", "a\\b", "a$b", "a\\nb"}},
      {"'a\\b' 'it'\\''s'", {"a\\b", "it's"}},
      {"lp '' -t x", {"lp", "", "-t", "x"}},
      {"echo $HOME ~ * ?", {"echo", "$HOME", "~", "*", "?"}},
      {"lp -o 'a|b' \"c;d\" e\\>f", {"lp", "-o", "a|b", "c;d", "e>f"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_TRUE(split_command_words(c.command, words, error)) << c.command << ": " << error;
    EXPECT_EQ(words, c.words) << c.command;
  }
  for (const char* bad : {"lp 'office", "lp \"office", "lp office\\", "", "   ", "gzip > out.gz",
                          "lp | tee x", "a; b", "a && b", "(lp)", "echo `date`"}) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(split_command_words(bad, words, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(PrinterTargets, AreCheckedBeforeUse) {
  for (const char* good : {"out.prn", "/dev/usb/lp0", "|lp -d office", "pdf:listing.pdf",
                           "pdf:|lp -d 'my office'", "text:out.txt", "text:|lpr"})
    EXPECT_EQ(target_problem(good), "") << good;
  // An empty result means no problem. A command after pdf: or text: is held to the same rules as a
  // bare one.
  for (const char* bad : {"pdf:", "text:", "|", "|lp 'x", "pdf:|lp > x", "text:|"})
    EXPECT_NE(target_problem(bad), "") << bad;
}

}  // namespace
}  // namespace stelvan
