/*
 * Pins the table that turns phoneme symbols into the model's input ids. id_of answers for one code
 * point, while ids and vocabulary_filter walk a UTF-8 string and drop whatever id_of has no answer
 * for, one returning numbers and the other text. space_collapse is separate and only splits on
 * spaces.
 */
#include "voice/g2p/vocab.hpp"

#include <gtest/gtest.h>

#include <set>

namespace app_lib::voice::g2p {
namespace {

TEST(Vocabulary, IdsAreTheModelsAndOnlyItsSymbolsHaveOne) {
  const std::pair<char32_t, std::optional<std::int64_t>> cases[] = {
      {U' ', 16},
      {U'ˈ', 156},
      {U'.', 4},
      {U';', 1},
      {U'—', 9},
      {U'“', 14},
      {U'\u0303', 17},
      {U'A', 24},
      {U'Y', 41},
      {U'a', 43},
      {U'z', 68},
      {U'ɡ', 92},
      {U'ʧ', 133},
      {U'ː', 158},
      {U'ᵻ', 177},
      {U'g', std::nullopt},
      {U'\u200D', std::nullopt},
      {U'❓', std::nullopt},
      {U'B', std::nullopt},
      {U'\t', std::nullopt},
      {U'-', std::nullopt},
  };
  // The symbol is printed as a number, since the useful thing in a failure is its code point.
  for (const auto& [symbol, id] : cases) {
    EXPECT_EQ(id_of(symbol), id) << static_cast<std::uint32_t>(symbol);
  }
}

TEST(Vocabulary, HoldsOneHundredAndFourteenDistinctIds) {
  std::set<std::int64_t> seen;
  // The scan covers the first two Unicode planes. A failed insert means two symbols share an id,
  // and 114 ids within 1 to 177 means the numbering has gaps, so an id must not be used as a dense
  // index.
  for (char32_t c = 0; c < 0x20000; ++c) {
    if (auto id = id_of(c)) {
      EXPECT_TRUE(seen.insert(*id).second) << *id;
      EXPECT_GE(*id, 1);
      EXPECT_LE(*id, 177);
    }
  }
  EXPECT_EQ(seen.size(), 114u);
}

TEST(Vocabulary, IdsOfAStringSkipCharactersWithoutAnId) {
  EXPECT_EQ(ids("hˈɛlO ❓wˈɜɹld."),
            (std::vector<std::int64_t>{50, 156, 86, 54, 31, 16, 65, 156, 87, 123, 54, 46, 4}));
  EXPECT_EQ(ids("g\u200D\t"), std::vector<std::int64_t>{});
  // A malformed byte is no symbol, and the characters around it still count.
  EXPECT_EQ(ids("a\xFF"
                "b"),
            (std::vector<std::int64_t>{43, 44}));
}

TEST(Vocabulary, FilterKeepsOnlySymbolsWithAnId) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ɡˈO", "ɡˈO"},                 // the IPA g stays
      {"gˈO", "ˈO"},                  // the ASCII g goes
      {"kˈæt ❓ dˈɔɡ", "kˈæt  dˈɔɡ"},  // the no-phoneme marker goes, its spaces stay
      {"e\u200Dɪ\tb", "eɪb"},         // joiners and tabs go
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(vocabulary_filter(in), out) << in;
}

TEST(Vocabulary, SpaceCollapseDropsEmptyPieces) {
  using Pieces = std::vector<std::string_view>;
  // The pieces are views into the argument, so the text must outlive them. String literals do.
  EXPECT_EQ(space_collapse("  a  bc d "), (Pieces{"a", "bc", "d"}));
  EXPECT_EQ(space_collapse(""), Pieces{});
  EXPECT_EQ(space_collapse("   "), Pieces{});
}

}  // namespace
}  // namespace app_lib::voice::g2p
