// Date and time texts, their rounding, and the fixed clock.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace stelvan {
namespace {

// Fifty hundredths or more carry through seconds, minutes and hours, but the date text ignores the
// carry: 23:59:59.50 on 12-31-1999 reads "00:00:00" beside "12-31-1999", not the next day.
TEST(Clock, TimeRoundsHundredthsAndRollsOver) {
  struct Case {
    ClockReading r;
    const char* date;
    const char* time;
  } cases[] = {
      {{1992, 9, 23, 10, 15, 30, 49}, "09-23-1992", "10:15:30"},
      {{1992, 9, 23, 10, 15, 30, 50}, "09-23-1992", "10:15:31"},
      {{1992, 9, 23, 10, 59, 59, 99}, "09-23-1992", "11:00:00"},
      {{1999, 12, 31, 23, 59, 59, 50}, "12-31-1999", "00:00:00"},
      {{2026, 1, 2, 0, 0, 0, 0}, "01-02-2026", "00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(date_text(c.r), c.date);
    EXPECT_EQ(time_text(c.r), c.time);
  }
}

TEST(Clock, FixedClockMovesOnlyWhenWaitedOn) {
  ClockReading start;
  ASSERT_TRUE(parse_clock_instant("1999-12-31T23:59:58", start));
  FixedClock clock(start);
  EXPECT_EQ(time_text(clock.now()), "23:59:58");
  // Here the clock itself passes midnight: 23:59:58 plus 2500 ms is 00:00:00.50 on the next day,
  // so the date does change.
  clock.sleep_ms(2500);
  EXPECT_EQ(date_text(clock.now()), "01-01-2000");
  EXPECT_EQ(time_text(clock.now()), "00:00:01");  // 00:00:00.50 rounds up
  // The monotonic count holds the waited milliseconds exactly, without the rounding of the time
  // text.
  EXPECT_EQ(clock.monotonic_ms(), 2500);
}

TEST(Clock, ParsesOnlyWholeInstants) {
  ClockReading r;
  // 1991 is no leap year, hour 24 is out of range, and neither a blank for the "T" nor trailing
  // text is accepted.
  for (const char* bad :
       {"", "1992-09-23", "1992-13-01T00:00:00", "1992-02-30T00:00:00", "1991-02-29T00:00:00",
        "1992-09-23T24:00:00", "1992-09-23 10:00:00", "1992-09-23T10:00:00x"})
    EXPECT_FALSE(parse_clock_instant(bad, r)) << bad;
  EXPECT_TRUE(parse_clock_instant("1992-02-29T23:59:59", r));
}

}  // namespace
}  // namespace stelvan
