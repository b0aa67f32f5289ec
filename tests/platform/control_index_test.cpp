// Tests of the read buffer's control index: every compiled form this processor runs gives
// the bits and the end-of-file mark of a byte-by-byte reading, at any length and
// alignment.
#include "platform/control_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace stelvan {
namespace {

// The bits and the first code 26 of `text` read a byte at a time.
size_t reference(std::string_view text, std::vector<uint64_t>& bits) {
  bits.assign((text.size() + 63) / 64, 0);
  size_t eof = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<uint8_t>(text[i]) < 32) bits[i / 64] |= uint64_t{1} << (i % 64);
    if (text[i] == 26 && eof == text.size()) eof = i;
  }
  return eof;
}

TEST(ControlIndex, EveryFormGivesTheBytewiseBitsAndMark) {
  const std::vector<ControlIndexForm> forms = control_index_forms();
  std::mt19937 rng(1231);
  // Bytes around the limits of the compares: 31 and 32, 26 and its neighbours, 0, 127
  // and 128 (a signed compare would take it for a low byte), 255; and printable text.
  const std::string edges{'\0', '\x19', '\x1a', '\x1b', '\x1f', ' ', '\x7f', '\x80', '\xff'};
  for (int round = 0; round < 3000; ++round) {
    const size_t offset = rng() % 64;
    const size_t n = round < 300 ? static_cast<size_t>(round) : rng() % (2 * 4096);
    // The text ends where its storage does, so that the sanitizer sees a read past it.
    std::vector<char> area(offset + n);
    // Mostly printable, with the edge bytes now rare and now dense; a code 26 often absent,
    // sometimes in the last bytes (after the last whole block).
    const unsigned density = 1 + rng() % 64;
    for (size_t i = 0; i < n; ++i) {
      area[offset + i] =
          rng() % density == 0 ? edges[rng() % edges.size()] : static_cast<char>(33 + rng() % 90);
      if (area[offset + i] == 26 && rng() % 4 != 0) area[offset + i] = 'x';
    }
    if (n > 0 && round % 5 == 0) area[offset + n - 1 - rng() % std::min<size_t>(n, 70)] = 26;
    const std::string_view text(area.data() + offset, n);
    std::vector<uint64_t> want;
    const size_t want_eof = reference(text, want);
    for (const ControlIndexForm& form : forms) {
      SCOPED_TRACE(::testing::Message() << form.name << ", " << n << " bytes at " << offset);
      // A word past the text's keeps its value: the index writes no more than it owns.
      std::vector<uint64_t> have(want.size() + 1, 0x5a5a5a5a5a5a5a5aULL);
      EXPECT_EQ(form.index(text.data(), n, have.data()), want_eof);
      EXPECT_EQ(have.back(), 0x5a5a5a5a5a5a5a5aULL);
      have.pop_back();
      ASSERT_EQ(have, want);
    }
  }
}

}  // namespace
}  // namespace stelvan
