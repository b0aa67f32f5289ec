// The host command line: option forms, the host file and the DOS command tail, usage
// errors, and the help made from the option table.
#include "main/host_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/host_files.h"

namespace stelvan {
namespace {

// Eight words are parsed in one call. Those starting with a slash end up in the command tail, and
// the others fill fields of the options.
TEST(HostOptions, OptionsAndTheCommandTail) {
  HostOptions o;
  std::string error;
  ASSERT_TRUE(parse_host_options(
      {"--mono", "--drive=d:/tmp", "--lpt2=|lp -d office", "--fixed-clock=1992-09-23T10:15:00",
       "--screen-log=s.log", "--qb-includes", "/n=c:src/prog.bas", "/x"},
      o, error))
      << error;
  EXPECT_TRUE(o.mono);
  // The size checks are ASSERTs because the lines after them index element 0, which must not
  // happen on an empty list.
  ASSERT_EQ(o.drives.size(), 1u);
  // The option gave the letter as d. It is stored in upper case, and the folder after the colon is
  // kept as written.
  EXPECT_EQ(o.drives[0].first, 'D');
  EXPECT_EQ(o.drives[0].second, "/tmp");
  ASSERT_EQ(o.devices.size(), 1u);
  // A device is stored under its option name without the dashes. Its target keeps the bar and the
  // spaces, since the whole word after the equals sign is the value.
  EXPECT_EQ(o.devices[0].first, "lpt2");
  EXPECT_EQ(o.devices[0].second, "|lp -d office");
  ASSERT_TRUE(o.fixed_clock.has_value());
  EXPECT_EQ(o.fixed_clock->minute, 15);
  EXPECT_EQ(o.screen_log, "s.log");
  // No --line-ends was given, so this is the default.
  EXPECT_EQ(o.line_ends, LineEnds::auto_detect);
  EXPECT_TRUE(o.qb_includes);
  // A file named with /n= stays in the command tail and is not added to the source files.
  EXPECT_TRUE(o.source_files.empty());
  // The slash words are joined by one space in the order given. Inside the path the slash becomes
  // a backslash, so c:src/prog.bas turns into c:src\prog.bas, while the slash that starts each
  // switch stays.
  EXPECT_EQ(o.command_tail, "/n=c:src\\prog.bas /x");
}

TEST(HostOptions, FormsOfTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string lpt1;         // the target of LPT1, "" when not mapped
    const char* source_file;  // nullptr when none
    std::string tail;
    LineEnds line_ends = LineEnds::auto_detect;
    bool help = false;
    bool tokenized_as_text = true;
  };
  const Case cases[] = {
      {{"--lpt1=out.prn"}, "out.prn", nullptr, ""},
      {{"--lpt1", "out.prn"}, "out.prn", nullptr, ""},
      {{"--lpt1", "--mono"}, "--mono", nullptr, ""},  // the next word is the value
      {{"--lpt1=a=b"}, "a=b", nullptr, ""},
      {{"prog.bas"}, "", "prog.bas", ""},
      {{"my prog.bas", "--lpt1", "x"}, "x", "my prog.bas", ""},  // options after the file
      {{"/home/me/prog.bas"}, "", "/home/me/prog.bas", ""},
      {{"--", "--help"}, "", "--help", ""},
      {{"--", "-o"}, "", "-o", ""},
      {{"/N=PROG.BAS"}, "", nullptr, "/N=PROG.BAS"},  // not the key /n=: the finder starts
      {{"/n=c:/src/a.bas", "/b"}, "", nullptr, "/n=c:\\src\\a.bas /b"},
      {{"--line-ends=unix"}, "", nullptr, "", LineEnds::unix},
      {{"--line-ends", "dos"}, "", nullptr, "", LineEnds::dos},
      {{"--line-ends=dos", "--line-ends=auto"}, "", nullptr, "", LineEnds::auto_detect},
      {{"-h"}, "", nullptr, "", LineEnds::auto_detect, true},
      {{"--help"}, "", nullptr, "", LineEnds::auto_detect, true},
      {{"--tokenized=bytes"}, "", nullptr, "", LineEnds::auto_detect, false, false},
      {{"--tokenized", "bytes", "--tokenized=text"}, "", nullptr, "", LineEnds::auto_detect},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.args));
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse_host_options(k.args, o, error)) << error;
    std::string lpt1;
    for (const auto& [device, target] : o.devices)
      if (device == "lpt1") lpt1 = target;
    EXPECT_EQ(lpt1, k.lpt1);
    ASSERT_EQ(o.source_files.size(), k.source_file != nullptr ? 1u : 0u);
    if (k.source_file != nullptr) {
      EXPECT_EQ(o.source_files[0], k.source_file);
    }
    EXPECT_FALSE(o.batch);
    EXPECT_EQ(o.command_tail, k.tail);
    EXPECT_EQ(o.line_ends, k.line_ends);
    EXPECT_EQ(o.help, k.help);
    EXPECT_EQ(o.tokenized_as_text, k.tokenized_as_text);
  }
}

TEST(HostOptions, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--colour"}, "stelvan: unknown option '--colour'"},
      {{"--colour=red"}, "stelvan: unknown option '--colour'"},
      {{"-o", "out.prn"}, "stelvan: batch mode needs the files to list"},
      {{"--batch"}, "stelvan: batch mode needs the files to list"},
      {{"-o"}, "stelvan: option '-o' needs a value"},
      {{"--width=0", "a.bas"}, "stelvan: bad value for --width: '0' (want 1 to 256)"},
      {{"--width=257", "a.bas"}, "stelvan: bad value for --width: '257' (want 1 to 256)"},
      {{"--width=8O"}, "stelvan: bad value for --width: '8O' (want 1 to 256)"},
      {{"--length=32768"}, "stelvan: bad value for --length: '32768' (want 1 to 32767)"},
      {{"--length=-5"}, "stelvan: bad value for --length: '-5' (want 1 to 32767)"},
      {{"--lpi=7"}, "stelvan: bad value for --lpi: '7' (want 6 or 8)"},
      {{"--page-format=yes"}, "stelvan: bad value for --page-format: 'yes' (want on or off)"},
      {{"--includes=1"}, "stelvan: option '--includes' takes no value"},
      {{"-hv"}, "stelvan: unknown option '-hv'"},
      {{"--lpt4=x"}, "stelvan: unknown option '--lpt4'"},
      {{"--mono=1"}, "stelvan: option '--mono' takes no value"},
      {{"--help=all"}, "stelvan: option '--help' takes no value"},
      {{"--lpt1"}, "stelvan: option '--lpt1' needs a value"},
      {{"--lpt1="}, "stelvan: option '--lpt1' needs a value"},
      {{"--screen-log"}, "stelvan: option '--screen-log' needs a value"},
      {{"--fixed-clock=yesterday"},
       "stelvan: bad value for --fixed-clock: 'yesterday' (want YYYY-MM-DDTHH:MM:SS)"},
      {{"--drive", "/tmp"}, "stelvan: bad value for --drive: '/tmp' (want X:FOLDER)"},
      {{"--line-ends=mac"}, "stelvan: bad value for --line-ends: 'mac' (want auto, dos or unix)"},
      {{"--tokenized=list"}, "stelvan: bad value for --tokenized: 'list' (want text or bytes)"},
      {{"a.bas", "b.bas"},
       "stelvan: more than one file to list: 'a.bas' and 'b.bas' (several files are listed in "
       "batch mode: --batch or -o)"},
      {{"/n=c:a.bas", "/n=c:b.bas"},
       "stelvan: more than one file to list: 'c:a.bas' and 'c:b.bas' (several files are listed "
       "in batch mode: --batch or -o)"},
      {{"a.bas", "/n=c:b.bas"},
       "stelvan: give the source files either as FILE or as /n=PATH, not both"},
      {{"-"}, "stelvan: '-' (standard input) is listed in batch mode only (--batch or -o)"},
      {{"--free-space=-1", "a.bas"},
       "stelvan: bad value for --free-space: '-1' (want a number of bytes)"},
      {{"--free-space=1000000000000000", "a.bas"},
       "stelvan: bad value for --free-space: '1000000000000000' (want a number of bytes)"},
      {{"--depfile"}, "stelvan: option '--depfile' needs a value"},
  };
  for (const auto& t : cases) {
    HostOptions o;
    std::string error;
    EXPECT_FALSE(parse_host_options(t.args, o, error)) << t.error;
    EXPECT_EQ(error, t.error);
  }
}

TEST(HostOptions, TheHelpNamesEveryOptionWithinEightyColumns) {
  std::string help = help_text();
  for (const HostOption& o : host_option_table()) {
    std::string name = o.name;
    // Builds the form the help must show, the name followed by an equals sign and the value's
    // name.
    if (o.value_name != nullptr) name += std::string("=") + o.value_name;
    // An option with no help text of its own is looked for by its bare name, without the value
    // part.
    if (o.help != nullptr) {
      EXPECT_NE(help.find(name), std::string::npos) << name;
    } else {
      EXPECT_NE(help.find(o.name), std::string::npos) << o.name;  // named by another's text
    }
  }
  EXPECT_NE(help.find("  -h, --help "), std::string::npos);
  std::istringstream lines(help);
  // getline drops the newline, so a line of exactly 80 characters still passes.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(HostOptions, TheVersionEndsWithTheLicenceOfTheSourceTree) {
  std::string version = version_text();
  std::vector<std::string> lines;
  std::istringstream in(version);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u) << version;
  EXPECT_EQ(lines[0].rfind("Stelvan Full Lister ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[2].rfind("License MIT: ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "This is free software: you are free to change and redistribute it.");
  EXPECT_EQ(lines[4], "There is NO WARRANTY, to the extent permitted by law.");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  // The licence and the holder named are those of the LICENSE file.
  std::string licence = test::read_file(STELVAN_SOURCE_DIR "/LICENSE");
  EXPECT_EQ(licence.rfind("MIT License\n", 0), 0u) << "LICENSE is not the MIT licence";
  std::string holder = lines[1].substr(std::string("Copyright (C) ").size());
  EXPECT_EQ(lines[1].rfind("Copyright (C) ", 0), 0u) << lines[1];
  EXPECT_NE(licence.find("\nCopyright (c) " + holder + "\n"), std::string::npos)
      << "LICENSE does not name " << holder;
  EXPECT_NE(licence.find("Permission is hereby granted, free of charge"), std::string::npos);
}

}  // namespace
}  // namespace stelvan
