// Date, time of day and the ticks of timed waits; a fixed clock for tests makes
// waits pass at once by moving its own time forward.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace stelvan {

struct ClockReading {
  int year = 1992, month = 9, day = 23;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading now() = 0;
  // Lets time pass (a real sleep, or the fixed clock's time moved on).
  virtual void sleep_ms(int ms) = 0;
  // Milliseconds on a monotonic scale, for the length of waits.
  virtual int64_t monotonic_ms() = 0;
  // True when time passes without sleep_ms (the host's clock).
  virtual bool passes_by_itself() const { return true; }
};

class HostClock : public Clock {
 public:
  ClockReading now() override;
  void sleep_ms(int ms) override;
  int64_t monotonic_ms() override;

 private:
  int64_t last_second_ = -1;  // the second since the epoch of last_ (-1: none yet)
  ClockReading last_;
};

// Starts at a given instant; only sleep_ms moves it on.
class FixedClock : public Clock {
 public:
  explicit FixedClock(ClockReading start);
  ClockReading now() override;
  void sleep_ms(int ms) override { elapsed_ms_ += ms; }
  int64_t monotonic_ms() override { return elapsed_ms_; }
  bool passes_by_itself() const override { return false; }
  void advance_ms(int64_t ms) { elapsed_ms_ += ms; }

 private:
  int64_t start_epoch_ms_;
  int64_t elapsed_ms_ = 0;
};

// The host's local time of an instant in seconds since the epoch (hundredths 0).
ClockReading local_time(int64_t epoch_seconds);

// The instant in seconds since the epoch whose local time is r (hundredths left out).
int64_t local_epoch_seconds(const ClockReading& r);

// The instant of a SOURCE_DATE_EPOCH value (decimal seconds since 1970-01-01 00:00:00
// UTC) as a reading in UTC, so that it reads the same in every time zone; false when the
// text is not such a number.
bool parse_source_date_epoch(const std::string& text, ClockReading& out);

// Parses YYYY-MM-DDTHH:MM:SS; false when the text is not such an instant.
bool parse_clock_instant(const std::string& text, ClockReading& out);

// MM-DD-YYYY
std::string date_text(const ClockReading& r);
// HH:MM:SS, hundredths of 50 or more rounding the seconds up (23:59:59.50 gives 00:00:00).
std::string time_text(const ClockReading& r);

}  // namespace stelvan
