// Lines prepared in pieces give the bytes of the step-by-step reference: tabs and control
// codes at every place around the sixteen-byte blocks the preparation works in, at a
// piece's first and last byte, pieces of every length up to a hundred bytes, for each
// kind of page format code, in ordinary and in batch files; and whole lines written into
// a buffer of a given size.
#include "listing/line_preparation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/source_text.h"

namespace stelvan {
namespace {

// The line prepared in pieces cut at `cuts`, each piece held in storage of exactly its
// size (so that a read past its end is seen by the address sanitizer), the output storage
// kept from line to line as the listing keeps it.
std::string prepared_in_pieces(const std::string& line, const std::vector<size_t>& cuts,
                               const std::string& eject, bool batch, std::string& out) {
  LinePreparer preparer(eject, batch);
  std::string result;
  size_t from = 0;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    const size_t to = k < cuts.size() ? cuts[k] : line.size();
    std::vector<char> piece(line.begin() + static_cast<long>(from),
                            line.begin() + static_cast<long>(to));
    result += preparer.prepare({piece.data(), piece.size()}, k == cuts.size(), out);
    from = to;
  }
  return result;
}

// The bytes of a line between its tabs and codes.
const std::string kPlain = "PRINT A$, B; C:REM x=1 \xB3\xC4";

// The page format codes a line is prepared for, in ordinary and in batch files.
struct PrepareSetting {
  std::string eject;
  bool batch;
};
const PrepareSetting kSettings[] = {{"\f", false},
                                    {"", false},
                                    {"\f", true},
                                    {"\x1b"
                                     "E",
                                     true}};

TEST(LinePreparer, PiecesMatchTheReferenceAroundEveryBlockEdge) {
  std::mt19937 rng(20270101);
  std::string out;
  for (const auto& set : kSettings) {
    const std::string special[] = {"\t", "\t",     "\t", "\f", "\x1b", std::string(1, '\0'),
                                   "\n", set.eject};
    for (size_t length = 0; length <= 100; ++length) {
      for (int round = 0; round < 12; ++round) {
        // Rounds 0 to 3 put one tab at every place in turn; the others scatter tabs and
        // codes, sparse or crowded.
        std::string line;
        const unsigned crowd = 2 + static_cast<unsigned>(round) * 3;
        for (size_t i = 0; i < length; ++i) {
          if (round < 4 ? i == (length * static_cast<size_t>(round)) / 4 : rng() % crowd == 0)
            line += special[rng() % std::size(special)];
          else
            line += kPlain[rng() % kPlain.size()];
        }
        std::vector<size_t> cuts;
        if (!line.empty() && round % 3 != 0) {
          cuts.push_back(rng() % (line.size() + 1));
          if (round % 3 == 2) cuts.push_back(cuts[0] + rng() % (line.size() + 1 - cuts[0]));
        }
        SCOPED_TRACE(::testing::Message()
                     << "page format code " << ::testing::PrintToString(set.eject)
                     << (set.batch ? ", batch file" : "") << ", line "
                     << ::testing::PrintToString(line) << ", " << cuts.size() + 1 << " pieces");
        ASSERT_EQ(prepared_in_pieces(line, cuts, set.eject, set.batch, out),
                  test::reference_prepare(line, set.eject, set.batch));
      }
    }
  }
}

// A whole line written into a buffer with a bound: the reference's bytes when they fit,
// kTooLong when the bound is one character short, and nothing stored past the bound and
// its slack; the bytes after the line (which it may read) never count.
TEST(LinePreparer, WholeLineIntoABufferAtEveryBound) {
  std::mt19937 rng(20270102);
  const std::string special[] = {"\t", "\t", "\f", "\x1b", std::string(1, '\0'), "\n"};
  constexpr char kGuard = '~';
  std::string scratch;
  for (const auto& set : kSettings) {
    for (size_t length = 0; length <= 80; ++length) {
      for (int round = 0; round < 6; ++round) {
        std::string line;
        for (size_t i = 0; i < length; ++i)
          line += rng() % (2 + static_cast<unsigned>(round) * 4) == 0
                      ? special[rng() % std::size(special)]
                      : std::string(1, kPlain[rng() % kPlain.size()]);
        const std::string want = test::reference_prepare(line, set.eject, set.batch);
        // The line followed by the sixteen bytes it may read: tabs, which would count.
        std::vector<char> raw(line.begin(), line.end());
        raw.insert(raw.end(), 16, '\t');
        for (size_t most : {size_t{0}, want.size() - 1, want.size(), want.size() + 1}) {
          if (most > want.size() + 1) continue;  // want.size() - 1 of an empty line
          SCOPED_TRACE(::testing::Message()
                       << "page format code " << ::testing::PrintToString(set.eject)
                       << (set.batch ? ", batch file" : "") << ", line "
                       << ::testing::PrintToString(line) << ", at most " << most);
          std::vector<char> out(most + LinePreparer::kWriteSlack + 16, kGuard);
          const size_t n = LinePreparer(set.eject, set.batch)
                               .prepare_line({raw.data(), line.size()}, out.data(), most, scratch);
          if (want.size() > most) {
            EXPECT_EQ(n, LinePreparer::kTooLong);
          } else {
            ASSERT_EQ(n, want.size());
            EXPECT_EQ(std::string(out.data(), n), want);
          }
          EXPECT_EQ(std::count(out.end() - 16, out.end(), kGuard), 16);
        }
      }
    }
  }
}

}  // namespace
}  // namespace stelvan
