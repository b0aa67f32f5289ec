// The control index of a read buffer, a bit a byte: whole 64-byte blocks with vector
// compares (a byte is below 32 when the larger of it and 31 is 31), their code 26 looked
// for in the same loads and only told apart once a block load shows one; the last bytes
// of a buffer one by one.
#include "platform/control_index.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define STELVAN_X86_FORMS 1
#endif

namespace stelvan {

namespace {

constexpr char kEndOfFile = 26;

// The words from `word` on, a byte at a time; `eof` the first code 26 before them (n when
// none). Returns the first code 26 of the whole text.
size_t index_rest(const char* text, size_t n, size_t word, size_t eof, uint64_t* bits) {
  for (; 64 * word < n; ++word) {
    uint64_t found = 0;
    const size_t end = std::min(n, 64 * word + 64);
    for (size_t i = 64 * word; i < end; ++i) {
      found |= uint64_t{static_cast<uint8_t>(text[i]) < 32} << (i % 64);
      if (text[i] == kEndOfFile && eof == n) eof = i;
    }
    bits[word] = found;
  }
  return eof;
}

size_t index_portable(const char* text, size_t n, uint64_t* bits) {
  return index_rest(text, n, 0, n, bits);
}

#if defined(STELVAN_X86_FORMS)
// Where the first code 26 is among the first `bytes` of the text, which holds one there.
size_t first_eof_mark(const char* text, size_t bytes) {
  return static_cast<size_t>(static_cast<const char*>(std::memchr(text, kEndOfFile, bytes)) - text);
}

size_t index_sse2(const char* text, size_t n, uint64_t* bits) {
  const __m128i most = _mm_set1_epi8(31);
  const __m128i mark = _mm_set1_epi8(kEndOfFile);
  __m128i marks = _mm_setzero_si128();
  const size_t whole = n / 64;
  // Two words a turn, as in the AVX2 form below.
#pragma GCC unroll 2
  for (size_t w = 0; w < whole; ++w) {
    const char* p = text + 64 * w;
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    auto low = [&](__m128i v) -> uint64_t {
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, most), most)));
    };
    bits[w] = low(a) | low(b) << 16 | low(c) << 32 | low(d) << 48;
    marks = _mm_or_si128(
        marks, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, mark), _mm_cmpeq_epi8(b, mark)),
                            _mm_or_si128(_mm_cmpeq_epi8(c, mark), _mm_cmpeq_epi8(d, mark))));
  }
  const size_t eof = _mm_movemask_epi8(marks) != 0 ? first_eof_mark(text, 64 * whole) : n;
  return index_rest(text, n, whole, eof, bits);
}

__attribute__((target("avx2"))) size_t index_avx2(const char* text, size_t n, uint64_t* bits) {
  const __m256i most = _mm256_set1_epi8(31);
  const __m256i mark = _mm256_set1_epi8(kEndOfFile);
  __m256i marks = _mm256_setzero_si256();
  const size_t whole = n / 64;
  // Two words a turn: the loop's own instructions were a fifth of the work.
#pragma GCC unroll 2
  for (size_t w = 0; w < whole; ++w) {
    const char* p = text + 64 * w;
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    // No lambda here: it would be compiled without AVX2.
    const uint64_t low_a = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(a, most), most)));
    const uint64_t low_b = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(b, most), most)));
    bits[w] = low_a | low_b << 32;
    marks = _mm256_or_si256(
        marks, _mm256_or_si256(_mm256_cmpeq_epi8(a, mark), _mm256_cmpeq_epi8(b, mark)));
  }
  const size_t eof = _mm256_movemask_epi8(marks) != 0 ? first_eof_mark(text, 64 * whole) : n;
  return index_rest(text, n, whole, eof, bits);
}

bool has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
#endif

ControlIndexer chosen_form() {
#if defined(STELVAN_X86_FORMS)
  return has_avx2() ? index_avx2 : index_sse2;
#else
  return index_portable;
#endif
}

}  // namespace

size_t index_control_bytes(const char* text, size_t n, uint64_t* bits) {
  static const ControlIndexer chosen = chosen_form();
  return chosen(text, n, bits);
}

std::vector<ControlIndexForm> control_index_forms() {
  std::vector<ControlIndexForm> forms{{"portable", index_portable}};
#if defined(STELVAN_X86_FORMS)
  forms.push_back({"sse2", index_sse2});
  if (has_avx2()) forms.push_back({"avx2", index_avx2});
#endif
  return forms;
}

}  // namespace stelvan
