// Listing channel output with retryable sends.
#include "output/listing_channel.h"

#include "runtime/events.h"
#include "runtime/traps.h"

namespace stelvan {

namespace {
constexpr size_t kSendAt = 64 * 1024;
}

bool listing_flush(Ctx& c) {
  return run_step(c, [&] {
    // A printer may take its time over the bytes: the screen is brought up to date first,
    // also before each retry (the error report that asked for it is gone by then).
    present_changes(c);
    int error = c.st.listing.flush();
    if (error != 0) {
      if (c.st.listing.last_failure()) c.st.last_device_error = *c.st.listing.last_failure();
      raise_error(error);
    }
  });
}

void listing_write(Ctx& c, std::string_view bytes) {
  if (!c.st.listing.is_open()) raise_error(kIllegalFunctionCall);
  c.st.listing.put(bytes);
  if (c.st.listing.buffered() >= kSendAt) listing_flush(c);
}

void listing_write_line(Ctx& c, std::string_view text) {
  if (!c.st.listing.is_open()) raise_error(kIllegalFunctionCall);
  c.st.listing.put(text);
  c.st.listing.put("\r\n");
  if (c.st.listing.buffered() >= kSendAt) listing_flush(c);
}

void close_listing_channel(Ctx& c) {
  if (!c.st.listing.is_open()) return;
  present_changes(c);
  if (c.st.listing.close() != 0) c.st.listing.discard();
}

}  // namespace stelvan
