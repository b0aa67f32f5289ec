// Tests of the folder listings: a folder is read once while it stays unchanged.
#include "platform/folder_listings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <utility>

#include "support/host_files.h"

namespace stelvan {
namespace {

using test::TempFolder;

// A folder is kept as read while its times are older than the clock's tick read before
// it was read, by at least the step of the file system's times (whole seconds: 2 s); a
// folder changed within that tick is read again at every look, as a further change in
// the same tick could leave its times as they were.
TEST(FolderListingsTest, ReadsAFolderChangedWithinTheClocksTickAgain) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  tmp.file("prog.bas", "10 PRINT");
  tmp.file("readme.txt");
  timespec reading{};
  // The folders read by two listings of the folder with the clock at `reading`.
  auto reads_of_two_listings = [&] {
    FolderListings fresh;
    fresh.set_clock([&] { return reading; });
    const std::vector<Named>* names = nullptr;
    EXPECT_EQ(fresh.list(tmp.path(), names), 0);
    size_t first = fresh.reads();
    EXPECT_EQ(fresh.list(tmp.path(), names), 0);
    return std::pair{first, fresh.reads()};
  };
  auto times = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(tmp.path().c_str(), &st), 0);
    return std::pair{st.st_mtim, st.st_ctim};
  };
  auto later = [](timespec t, int64_t ns) {
    int64_t total = t.tv_nsec + ns;
    t.tv_sec += total / 1'000'000'000;
    t.tv_nsec = total % 1'000'000'000;
    return t;
  };

  // The modification time put well after the change time, so that it alone decides.
  struct Case {
    long fraction_ns;  // of the modification time
    int64_t age_ns;    // of the modification time at the reading
    bool kept;
  };
  const Case cases[] = {
      {123'456'789, 0, false},          // changed within the tick
      {123'456'789, 1, true},           // any later change bears a later time
      {120'000'000, 5'000'000, false},  // times in hundredths of a second
      {120'000'000, 10'000'000, true},
      {0, 1'999'999'999, false},  // whole seconds, which may step by 2 s
      {0, 2'000'000'000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fraction_ns << " ns, " << c.age_ns << " ns old");
    const timespec modified = {times().second.tv_sec + 10, c.fraction_ns};
    const timespec set[2] = {modified, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, tmp.path().c_str(), set, 0), 0);
    reading = later(modified, c.age_ns);
    auto [first, both] = reads_of_two_listings();
    if (c.kept) {
      EXPECT_EQ(first, 1u);
      EXPECT_EQ(both, 1u);
    } else {
      EXPECT_GT(both, first);
    }
  }

  // The change time decides as well: a modification time put back after a change in the
  // tick of the reading leaves the folder as it was seen.
  const timespec old_times[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, tmp.path().c_str(), old_times, 0), 0);
  reading = times().second;
  auto [first, both] = reads_of_two_listings();
  EXPECT_GT(both, first);
  reading = later(times().second, 2'000'000'000);
  EXPECT_EQ(reads_of_two_listings(), std::pair(size_t{1}, size_t{1}));
}

}  // namespace
}  // namespace stelvan
