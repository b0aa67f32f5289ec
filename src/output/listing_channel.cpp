// Listing channel output with retryable sends.
#include "output/listing_channel.h"

#include "runtime/events.h"
#include "runtime/traps.h"

namespace stelvan {

namespace {
// One send to the printer as a step under the active trap. A printer may take its time
// over the bytes: the screen is brought up to date first, also before each retry (the
// error report that asked for it is gone by then), and while it waits the keys are
// served (a pause, Ctrl+Break), after which the send goes on where it stopped. A
// failure names the device in error.
template <class Send>
bool listing_step(Ctx& c, Send send) {
  return run_step(c, [&] {
    present_changes(c);
    int error = send();
    while (error == kSinkWaits) {
      check_events(c);
      error = send();
    }
    c.st.printer_failed = error != 0;
    if (error != 0) {
      if (c.st.listing.last_failure()) c.st.last_device_error = *c.st.listing.last_failure();
      raise_error(error);
    }
  });
}
}  // namespace

bool listing_flush(Ctx& c) {
  return listing_step(c, [&] { return c.st.listing.flush(); });
}

bool listing_close(Ctx& c) {
  return listing_step(c, [&] { return c.st.listing.close(); });
}

void listing_not_open() {
  raise_error(kIllegalFunctionCall);
}

void listing_write_repeated(Ctx& c, char ch, size_t n) {
  if (!c.st.listing.is_open()) raise_error(kIllegalFunctionCall);
  c.st.listing.put_repeated(ch, n);
  if (c.st.listing.buffered() >= kListingSendAt) listing_flush(c);
}

void listing_mark(Ctx& c, int level, std::string_view name) {
  if (c.st.listing.is_open()) c.st.listing.mark(OutlineMark{level, std::string(name)});
}

void listing_include_link(Ctx& c) {
  if (c.st.listing.is_open())
    c.st.listing.mark(OutlineMark{1, "", OutlineMark::Kind::include_link});
}

void listing_unmark(Ctx& c) {
  if (c.st.listing.is_open()) c.st.listing.mark(OutlineMark{1, "", OutlineMark::Kind::not_listed});
}

void close_listing_channel(Ctx& c) {
  if (!c.st.listing.is_open()) return;
  present_changes(c);
  // The run ends or starts again: the printer gets what it takes at once, and a
  // rendered document is completed; nothing waits for it.
  c.st.listing.stop_waiting();
  if (c.st.listing.close() != 0) c.st.listing.discard();
}

}  // namespace stelvan
