// Host options: accepted forms, the DOS command tail, and refusals with their message.
#include "main/host_options.h"

#include <gtest/gtest.h>

#include "support/process.h"

namespace stelvan {
namespace {

TEST(HostOptions, OptionsAndTheCommandTail) {
  HostOptions o;
  std::string error;
  ASSERT_TRUE(parse_host_options(
      {"--mono", "--drive=d:/tmp", "--lpt2=|lp -d office", "--fixed-clock=1992-09-23T10:15:00",
       "--screen-log=s.log", "/n=c:src/prog.bas", "/x"},
      o, error))
      << error;
  EXPECT_TRUE(o.mono);
  ASSERT_EQ(o.drives.size(), 1u);
  EXPECT_EQ(o.drives[0].first, 'D');
  EXPECT_EQ(o.drives[0].second, "/tmp");
  ASSERT_EQ(o.devices.size(), 1u);
  EXPECT_EQ(o.devices[0].first, "lpt2");
  EXPECT_EQ(o.devices[0].second, "|lp -d office");
  ASSERT_TRUE(o.fixed_clock.has_value());
  EXPECT_EQ(o.fixed_clock->minute, 15);
  EXPECT_EQ(o.screen_log, "s.log");
  EXPECT_EQ(o.command_tail, "/n=c:src\\prog.bas /x");
}

TEST(HostOptions, BadOptionsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* names;
  } cases[] = {
      {{"--colour"}, "--colour"},    {{"--fixed-clock=yesterday"}, "--fixed-clock"},
      {{"--drive=/tmp"}, "--drive"}, {{"--lpt4=x"}, "--lpt4"},
      {{"--lpt1="}, "--lpt1"},       {{"--screen-log"}, "--screen-log"},
      {{"--mono=1"}, "--mono"},
  };
  for (const auto& t : cases) {
    HostOptions o;
    std::string error;
    EXPECT_FALSE(parse_host_options(t.args, o, error)) << t.names;
    EXPECT_NE(error.find(t.names), std::string::npos) << error;
  }
}

TEST(HostOptions, TheProgramAnswersWithoutItsScreens) {
  auto version = test::run_process({STELVAN_BINARY, "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("0.67"), std::string::npos);
  auto help = test::run_process({STELVAN_BINARY, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--lpt1=TARGET"), std::string::npos);
  auto bad = test::run_process({STELVAN_BINARY, "--nonsense"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  auto missing = test::run_process({STELVAN_BINARY, "--drive=Q:/no/such/folder"});
  EXPECT_EQ(missing.status, 2);
}

}  // namespace
}  // namespace stelvan
