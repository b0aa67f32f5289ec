// Writing on the listing channel: bytes are buffered, and a failed send is a step
// that the active trap may perform again, which sends exactly the unsent bytes.
#pragma once
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

// The bytes gathered before they are sent: large sends cost a host file much less than
// small ones.
inline constexpr size_t kListingSendAt = 256 * 1024;
// Error 5: the listing channel is not open.
[[noreturn]] void listing_not_open();
// Marks the start of a file's listing at this place, for the outline of a rendered
// document: the main file at level 1, an include file at its include level.
void listing_mark(Ctx& c, int level, std::string_view name);
// The line just printed names the include file whose listing follows: a rendered
// document links it to that listing's first page.
void listing_include_link(Ctx& c);
// The file marked last is not listed after all: a rendered document has no entry for it.
void listing_unmark(Ctx& c);
// Sends everything buffered, under the active trap; false when the trap left the step.
bool listing_flush(Ctx& c);

// Called for every piece of every line: kept inline.
inline void listing_write(Ctx& c, std::string_view bytes) {
  OutputChannel& channel = c.st.listing;
  if (!channel.is_open()) listing_not_open();
  channel.put(bytes);
  if (channel.buffered() >= kListingSendAt) listing_flush(c);
}
// n bytes ch (the bars of banners).
void listing_write_repeated(Ctx& c, char ch, size_t n);
// The text followed by a line end (13, 10).
inline void listing_write_line(Ctx& c, std::string_view text) {
  OutputChannel& channel = c.st.listing;
  if (!channel.is_open()) listing_not_open();
  channel.put_line(text);
  if (channel.buffered() >= kListingSendAt) listing_flush(c);
}
// The text padded with blanks to `width` characters, then `end` (a piece of a wrapped
// line): called for every piece, kept inline.
inline void listing_write_padded(Ctx& c, std::string_view text, size_t width,
                                 std::string_view end) {
  OutputChannel& channel = c.st.listing;
  if (!channel.is_open()) listing_not_open();
  channel.put_padded(text, width, end);
  if (channel.buffered() >= kListingSendAt) listing_flush(c);
}
// Bytes put straight into the channel's buffer: fill(room) puts at most `most` bytes at
// room and returns how many it put (runs of lines copied with new line ends).
template <class Fill>
void listing_write_into(Ctx& c, size_t most, Fill fill) {
  OutputChannel& channel = c.st.listing;
  if (!channel.is_open()) listing_not_open();
  channel.commit(fill(channel.reserve(most)));
  if (channel.buffered() >= kListingSendAt) listing_flush(c);
}
// Sends the rest and closes the channel (the end of the listing), under the active trap.
bool listing_close(Ctx& c);
// Closes the listing channel when it is open. What it still holds is sent first; a
// printer that no longer takes it does not keep the channel open.
void close_listing_channel(Ctx& c);

}  // namespace stelvan
