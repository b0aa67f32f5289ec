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

TEST(PrinterTargets, AreReadOnceIntoFormTransportAndDestination) {
  struct Case {
    const char* text;
    TargetForm form;
    Transport transport;
    const char* path;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"out.prn", TargetForm::raw, Transport::file, "out.prn", {}},
      {"/dev/null", TargetForm::raw, Transport::device, "/dev/null", {}},
      {"/dev/usb/stelvan-no-such-lp",
       TargetForm::raw,
       Transport::device,
       "/dev/usb/stelvan-no-such-lp",
       {}},                                                    // a device not there is never a file
      {"/tmp", TargetForm::raw, Transport::file, "/tmp", {}},  // refused when opened
      {"-", TargetForm::raw, Transport::standard_output, "", {}},
      {"|lp -d office", TargetForm::raw, Transport::command, "", {"lp", "-d", "office"}},
      {"pdf:listing.pdf", TargetForm::pdf, Transport::file, "listing.pdf", {}},
      {"pdf:|lp -d 'my office'",
       TargetForm::pdf,
       Transport::command,
       "",
       {"lp", "-d", "my office"}},
      {"pdf:-", TargetForm::pdf, Transport::standard_output, "", {}},
      {"text:out.txt", TargetForm::text, Transport::file, "out.txt", {}},
      {"text:|lpr", TargetForm::text, Transport::command, "", {"lpr"}},
      {"text:pdf:x", TargetForm::text, Transport::file, "pdf:x", {}},  // one form only
      // A file named without a form takes the form its extension names, in any case.
      {"listing.pdf", TargetForm::pdf, Transport::file, "listing.pdf", {}},
      {"out/LISTING.Txt", TargetForm::text, Transport::file, "out/LISTING.Txt", {}},
      {"raw:listing.pdf", TargetForm::raw, Transport::file, "listing.pdf", {}},
      {"text:listing.pdf", TargetForm::text, Transport::file, "listing.pdf", {}},
      {".pdf", TargetForm::raw, Transport::file, ".pdf", {}},  // a name, not an extension
      {"listing.prn", TargetForm::raw, Transport::file, "listing.prn", {}},
      {"/dev/null.pdf", TargetForm::raw, Transport::device, "/dev/null.pdf", {}},
      {"|tee x.pdf", TargetForm::raw, Transport::command, "", {"tee", "x.pdf"}},
  };
  for (const Case& c : cases) {
    std::string problem;
    std::optional<PrinterTarget> t = parse_printer_target(c.text, problem);
    ASSERT_TRUE(t) << c.text << ": " << problem;
    EXPECT_EQ(t->form, c.form) << c.text;
    EXPECT_EQ(t->transport, c.transport) << c.text;
    EXPECT_EQ(t->path, c.path) << c.text;
    EXPECT_EQ(t->words, c.words) << c.text;
  }
  const std::pair<std::string, std::string> bad[] = {
      {"pdf:", "nothing after pdf:"},
      {"text:", "nothing after text:"},
      {"raw:", "nothing after raw:"},
      {"|", "no command after |"},
      {"|lp 'x", "a ' is not closed"},
      {"pdf:|lp > x", "the command is not run by a shell: quote the > to pass it on as it is"},
      {"text:|", "no command after |"},
      {std::string("out\0.prn", 7), "a NUL byte in the target"},
      {"out\n.prn", "a line break in the target"},
  };
  for (const auto& [text, why] : bad) {
    std::string problem;
    EXPECT_FALSE(parse_printer_target(text, problem)) << text;
    EXPECT_EQ(problem, why) << text;
  }
}

}  // namespace
}  // namespace stelvan
