// Host and fixed clocks, and the date and time texts of banners and the settings file.
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace stelvan {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last in its year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0: 1 March gives 0, and 29 February (month index 11) gives
  // 337 + 28 = 365.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days; 719468 is the days from 0000-03-01 to 1970-01-01.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

ClockReading reading_from_epoch_ms(int64_t ms) {
  // Division truncates toward zero, so negative times are shifted to round down: -1 ms gives day
  // -1 with a rest of 86399999, never a negative time of day.
  int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
  int64_t rest = ms - days * 86400000;
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing: day 1460, the 29 February that ends the first four
  // years, gives 1459 / 365 = 3, not 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  ClockReading r;
  r.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  r.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the civil year that the March-based count put them after.
  r.year = static_cast<int>(yoe + era * 400 + (r.month <= 2));
  r.hour = static_cast<int>(rest / 3600000);
  r.minute = static_cast<int>(rest / 60000 % 60);
  r.second = static_cast<int>(rest / 1000 % 60);
  r.hundredths = static_cast<int>(rest / 10 % 100);
  return r;
}

}  // namespace

ClockReading local_time(int64_t epoch_seconds) {
  std::time_t secs = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  localtime_r(&secs, &tm);
  ClockReading r;
  r.year = tm.tm_year + 1900;
  r.month = tm.tm_mon + 1;
  r.day = tm.tm_mday;
  r.hour = tm.tm_hour;
  r.minute = tm.tm_min;
  r.second = tm.tm_sec;
  r.hundredths = 0;
  return r;
}

int64_t local_epoch_seconds(const ClockReading& r) {
  std::tm tm{};
  tm.tm_year = r.year - 1900;
  tm.tm_mon = r.month - 1;
  tm.tm_mday = r.day;
  tm.tm_hour = r.hour;
  tm.tm_min = r.minute;
  tm.tm_sec = r.second;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

bool parse_source_date_epoch(const std::string& text, ClockReading& out) {
  // At most 12 digits: up to the year 33658, beyond which no reading has room.
  if (text.empty() || text.size() > 12) return false;
  int64_t seconds = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    seconds = seconds * 10 + (ch - '0');
  }
  out = reading_from_epoch_ms(seconds * 1000);
  return true;
}

ClockReading HostClock::now() {
  using namespace std::chrono;
  auto t = system_clock::now();
  // The local time is worked out once a second: a listing reads the clock for the
  // banner of every page.
  const int64_t second = system_clock::to_time_t(t);
  if (second != last_second_) {
    last_ = local_time(second);
    last_second_ = second;
  }
  // The hundredths go into a copy, as the cached reading serves the whole second.
  ClockReading r = last_;
  r.hundredths =
      static_cast<int>(duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000 / 10);
  return r;
}

void HostClock::sleep_ms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t HostClock::monotonic_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

FixedClock::FixedClock(ClockReading s)
    : start_epoch_ms_(
          days_from_civil(s.year, static_cast<unsigned>(s.month), static_cast<unsigned>(s.day)) *
              86400000 +
          ((s.hour * 60 + s.minute) * 60 + s.second) * 1000LL + s.hundredths * 10) {}

ClockReading FixedClock::now() {
  return reading_from_epoch_ms(start_epoch_ms_ + elapsed_ms_);
}

bool parse_clock_instant(const std::string& text, ClockReading& out) {
  int y, mo, d, h, mi, s;
  char tail;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return false;
  // Six conversions mean nothing was left for %c; a last field such as "1x" would make it seven.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return false;
  static const int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Negative values are tested because %2d accepts a sign, as in "-1".
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > month_days[mo - 1] || h > 23 || mi > 59 ||
      s > 59 || h < 0 || mi < 0 || s < 0)
    return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo == 2 && d == 29 && !leap) return false;
  out = ClockReading{y, mo, d, h, mi, s, 0};
  return true;
}

std::string date_text(const ClockReading& r) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", r.month % 100, r.day % 100, r.year % 10000);
  return buf;
}

std::string time_text(const ClockReading& r) {
  // Rounding on the total of seconds carries into minutes and hours: 10:59:59.50 becomes 39600, or
  // 11:00:00.
  int secs = (r.hour * 60 + r.minute) * 60 + r.second + (r.hundredths >= 50 ? 1 : 0);
  secs %= 86400;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

}  // namespace stelvan
