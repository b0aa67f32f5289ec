// The search for control codes (bytes below 32) in a text, sixteen bytes at a time where
// the processor allows it: the reading of source lines and their preparation look for
// them in every byte they pass.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stelvan {

#if defined(__SSE2__)
// One bit for each of the sixteen bytes at p that is below 32 or equal to `also` (in each
// of its bytes); the saturating subtraction leaves a byte of 31 or less as 0.
inline unsigned control_bits16(const char* p, __m128i also) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i low = _mm_cmpeq_epi8(_mm_subs_epu8(bytes, _mm_set1_epi8(31)), _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(bytes, also))));
}
// One bit for each of the sixteen bytes at p that is below 32.
inline unsigned control_bits16(const char* p) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_subs_epu8(bytes, _mm_set1_epi8(31)), _mm_setzero_si128())));
}
#endif

// One bit for each of the 64 bytes at p that is below 32 (bit k for p[k]).
inline uint64_t control_bits64(const char* p) {
#if defined(__SSE2__)
  // As control_bits16 without the second code, written out for the four sixteen-byte
  // parts: a byte is below 32 when the saturating subtraction of 31 leaves 0.
  const __m128i most = _mm_set1_epi8(31);
  const __m128i zero = _mm_setzero_si128();
  auto part = [&](int k) -> uint64_t {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, most), zero)));
  };
  return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
#else
  uint64_t bits = 0;
  for (int k = 0; k < 64; ++k) bits |= uint64_t{static_cast<uint8_t>(p[k]) < 32} << k;
  return bits;
#endif
}

// The position of the first byte below 32, or equal to `also`, at or after from; the
// text's length when there is none. (`also` 0 adds nothing.) Always inlined: it is called
// for every line that is not plain and for every piece of a long line, often to find a
// control code a few bytes away.
[[gnu::always_inline]] inline size_t find_control_byte(std::string_view text, size_t from,
                                                       char also = '\0') {
  const size_t n = text.size();
  size_t i = from;
#if defined(__SSE2__)
  if (i + 16 <= n) {
    const __m128i wanted = _mm_set1_epi8(also);
    // The first sixteen bytes on their own: a control code is often near (a tab, the
    // line end of a short line).
    if (unsigned bits = control_bits16(text.data() + i, wanted))
      return i + static_cast<size_t>(__builtin_ctz(bits));
    i += 16;
    if (also == '\0') {
      // Then 64 bytes at a time while none is a control code: their least byte is 32 or
      // more.
      const __m128i most = _mm_set1_epi8(31);
      const __m128i zero = _mm_setzero_si128();
      auto at = [&](size_t k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + k));
      };
      for (; i + 64 <= n; i += 64) {
        __m128i least = _mm_min_epu8(_mm_min_epu8(at(0), at(16)), _mm_min_epu8(at(32), at(48)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(least, most), zero)) != 0)
          return i + static_cast<size_t>(__builtin_ctzll(control_bits64(text.data() + i)));
      }
    }
    for (; i + 16 <= n; i += 16) {
      if (unsigned bits = control_bits16(text.data() + i, wanted))
        return i + static_cast<size_t>(__builtin_ctz(bits));
    }
    if (i < n) {
      // The last bytes: the sixteen that end the text, those before i left out.
      size_t at = n - 16;
      if (unsigned bits = control_bits16(text.data() + at, wanted) >> (i - at))
        return i + static_cast<size_t>(__builtin_ctz(bits));
    }
    return n;
  }
#endif
  while (i < n && static_cast<uint8_t>(text[i]) >= 32 && text[i] != also) ++i;
  return i;
}

}  // namespace stelvan
