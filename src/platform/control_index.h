// The index of a read buffer's control codes: one bit for each byte below 32, made in
// one pass over the buffer together with the search for its first code 26 (the end of
// the file's text). The pass is compiled twice on x86: with AVX2, used where the
// processor has it, and with SSE2, which every x86-64 processor has.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace stelvan {

// Sets bits[w] for the 64 bytes at text[64 * w] (bit k for text[64 * w + k], 1 where the
// byte is below 32) for every w below (n + 63) / 64, the bits past n 0; returns the
// position of the first code 26 in the n bytes, n when there is none.
using ControlIndexer = size_t (*)(const char* text, size_t n, uint64_t* bits);

// The form for this processor, chosen once at start-up.
size_t index_control_bytes(const char* text, size_t n, uint64_t* bits);

struct ControlIndexForm {
  std::string_view name;
  ControlIndexer index;
};
// Every form this processor can run, the portable one first, so that tests can hold them
// to the same bits.
std::vector<ControlIndexForm> control_index_forms();

}  // namespace stelvan
