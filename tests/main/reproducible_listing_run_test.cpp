// Listings made the same way twice are the same bytes when SOURCE_DATE_EPOCH fixes the
// clock and --free-space the directory entry's figure, in every form.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/host_files.h"
#include "support/process.h"

namespace stelvan {
namespace {

const std::vector<std::string> kLayout = {"--width=80", "--length=66", "--lpi=6",
                                          "--page-format=on", "--includes"};

test::ProcessResult list(const std::vector<std::string>& environment,
                         const std::vector<std::string>& args) {
  std::vector<std::string> all = {"env"};
  all.insert(all.end(), environment.begin(), environment.end());
  all.push_back(STELVAN_BINARY);
  all.insert(all.end(), kLayout.begin(), kLayout.end());
  all.insert(all.end(), args.begin(), args.end());
  return test::run_process(all);
}

TEST(ReproducibleListing, TwoRunsGiveTheSameBytesInEveryForm) {
  test::TempFolder dir;
  dir.file("PROG.BAS", "10 PRINT \"HELLO\"\r\n$INCLUDE \"IO.INC\"\r\n20 END\r\n");
  dir.file("IO.INC", "10 REM IO\r\n");
  const std::string drive = "--drive=D:" + dir.path();
  // Another time zone than UTC: the instant is read in UTC all the same.
  const std::vector<std::string> environment = {"TZ=America/New_York",
                                                "SOURCE_DATE_EPOCH=700000000"};
  for (const std::string form : {"", "text:", "pdf:"}) {
    SCOPED_TRACE(form);
    std::string made[2];
    for (int run = 0; run < 2; ++run) {
      // The host clock and the drive's free space move on between the runs.
      if (run == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
      const std::string out = dir.at("OUT" + std::to_string(run));
      dir.file("FILL" + std::to_string(run), std::string(100000, 'x'));
      auto r = list(environment,
                    {drive, "--free-space=123456", "-q", "-o", form + out, dir.at("PROG.BAS")});
      ASSERT_EQ(r.status, 0) << r.err;
      made[run] = test::read_file(out);
    }
    EXPECT_FALSE(made[0].empty());
    EXPECT_TRUE(made[0] == made[1]);
    if (form != "pdf:") {
      EXPECT_NE(made[0].find("LISTING [ D:\\PROG.BAS ] 03-07-1992 20:26:40"), std::string::npos);
      EXPECT_NE(made[0].find("1 File(s)      123456 bytes free"), std::string::npos);
    } else {
      auto info = test::run_process({"pdfinfo", "-rawdates", dir.at("OUT0")});
      EXPECT_NE(info.out.find("CreationDate:    D:19920307202640"), std::string::npos)
          << "the PDF's date: " << info.out;
    }
  }
}

TEST(ReproducibleListing, TheClockOfTheRun) {
  test::TempFolder dir;
  dir.file("PROG.BAS", "10 END\r\n");
  const std::string drive = "--drive=D:" + dir.path();
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> options;
    int status;
    std::string shown;  // in the banner, or the line on standard error
  } cases[] = {
      {"SOURCE_DATE_EPOCH", {"SOURCE_DATE_EPOCH=0"}, {}, 0, "01-01-1970 00:00:00"},
      {"--fixed-clock wins",
       {"SOURCE_DATE_EPOCH=0"},
       {"--fixed-clock=1992-09-23T10:15:00"},
       0,
       "09-23-1992 10:15:00"},
      {"not a number",
       {"SOURCE_DATE_EPOCH=yesterday"},
       {},
       2,
       "stelvan: bad value for SOURCE_DATE_EPOCH: 'yesterday' (want seconds since 1970-01-01 "
       "00:00:00 UTC)\n"},
      {"negative", {"SOURCE_DATE_EPOCH=-1"}, {}, 2, "SOURCE_DATE_EPOCH: '-1'"},
      {"empty: the host's clock", {"SOURCE_DATE_EPOCH="}, {}, 0, "LISTING [ D:\\PROG.BAS ]"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<std::string> args = t.options;
    args.insert(args.end(), {drive, "-q", "-o", "-", dir.at("PROG.BAS")});
    auto r = list(t.environment, args);
    EXPECT_EQ(r.status, t.status) << r.err;
    const std::string& where = t.status == 0 ? r.out : r.err;
    EXPECT_NE(where.find(t.shown), std::string::npos) << where;
  }
}

}  // namespace
}  // namespace stelvan
