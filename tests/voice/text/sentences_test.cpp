#include "voice/text/sentences.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_lib::voice::text {
namespace {

using Pieces = std::vector<std::string>;

// A sentence of `bytes` ASCII bytes: four-letter words, a space at every byte 4, 9, 14, ….
std::string sentence(std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += s.size() % 5 == 4 ? ' ' : 'w';
  s.back() = '.';
  return s;
}

TEST(Sentences, CutsAtSentenceEndsAndMergesShortOnes) {
  struct Case {
    std::string text;
    Pieces pieces;
  };
  const std::vector<Case> cases = {
      {"Dr. Lee arrived. She sat down.", {"Dr. Lee arrived.", "She sat down."}},
      {"Prof. Ng and Mrs. Lee met at St. Kilda. Then they left.",
       {"Prof. Ng and Mrs. Lee met at St. Kilda.", "Then they left."}},
      {"See FIG. 3 for the APPROX. curve. It rises fast.",
       {"See FIG. 3 for the APPROX. curve.", "It rises fast."}},
      {"Version 2.5 is out. Update now!", {"Version 2.5 is out. Update now!"}},
      {"Yes. No. Maybe so.", {"Yes. No. Maybe so."}},
      {"First part; second part", {"First part; second part"}},
      {"Is it done? Yes it is done! Great work today.",
       {"Is it done?", "Yes it is done!", "Great work today."}},
      {"It ended.Next one starts here", {"It ended.Next one starts here"}},
      {"Line one goes here\n\nLine two goes here", {"Line one goes here", "Line two goes here"}},
      {"  The only sentence here  ", {"The only sentence here"}},
      {"Hi.", {"Hi."}},
      {"", {}},
      {" \n\t ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sentences(c.text, 240), c.pieces) << c.text;
}

TEST(Sentences, UnicodeWhiteSpaceEndsSentencesAndIsTrimmed) {
  EXPECT_EQ(sentences("One two three.\u00A0Four five six.\u3000", 240),
            (Pieces{"One two three.", "Four five six."}));
}

TEST(Sentences, ShortPiecesAreNotMergedPastTheLimit) {
  // Two 120-byte pieces: 120 + 120 is not below 240, so the short first one stays alone.
  std::string first = std::string(60, 'a') + " " + std::string(58, 'b') + ".";
  std::string second = sentence(120);
  ASSERT_EQ(first.size(), 120u);
  ASSERT_EQ(second.size(), 120u);
  EXPECT_EQ(sentences(first + " " + second, 240), (Pieces{first, second}));
  // The same with a trailing short piece: it cannot join the last one either.
  EXPECT_EQ(sentences(second + " " + first, 240), (Pieces{second, first}));
}

TEST(Sentences, LimitCountsUtf8Bytes) {
  // 40 words of "é" are 80 characters but 120 bytes.
  std::string text;
  for (int i = 0; i < 40; ++i) text += i ? " éé" : "éé";
  ASSERT_EQ(text.size(), 199u);
  Pieces pieces = sentences(text, 150);
  ASSERT_EQ(pieces.size(), 2u);
  for (const auto& piece : pieces) EXPECT_LE(piece.size(), 150u);
}

TEST(PushPiece, SplitsOverLongPiecesNearTheMiddle) {
  {
    // The one ", " at byte 140 wins over the spaces nearer the middle.
    Pieces pieces;
    std::string s = sentence(300);
    s.replace(139, 3, "w, ");
    push_piece(pieces, s, 240);
    EXPECT_EQ(pieces, (Pieces{s.substr(0, 141), s.substr(142)}));
  }
  {
    Pieces pieces;
    std::string s = sentence(300);
    push_piece(pieces, s, 240);
    // Spaces sit at bytes 4, 9, …; 149 is the nearest to 150.
    EXPECT_EQ(pieces, (Pieces{s.substr(0, 149), s.substr(150)}));
  }
  {
    // A tie between 148 and 152 around the middle 150 takes the earlier.
    Pieces pieces;
    std::string s(300, 'x');
    s[148] = ' ';
    s[152] = ' ';
    push_piece(pieces, s, 240);
    EXPECT_EQ(pieces, (Pieces{s.substr(0, 148), s.substr(149)}));
  }
  {
    // Each half is split again while it is still too long, and nothing is lost.
    Pieces pieces;
    std::string s = sentence(1000);
    push_piece(pieces, s, 240);
    EXPECT_GT(pieces.size(), 4u);
    std::string joined;
    for (const auto& piece : pieces) {
      EXPECT_LE(piece.size(), 240u);
      joined += (joined.empty() ? "" : " ") + piece;
    }
    EXPECT_EQ(joined, s);
  }
  {
    Pieces pieces;
    push_piece(pieces, std::string(500, 'a'), 240);
    EXPECT_EQ(pieces, (Pieces{std::string(500, 'a')}));
  }
  {
    Pieces pieces;
    push_piece(pieces, "", 240);
    EXPECT_TRUE(pieces.empty());
  }
}

TEST(Sentences, AnUnbreakableWordComesBackWhole) {
  EXPECT_EQ(sentences(std::string(500, 'a'), 240), (Pieces{std::string(500, 'a')}));
}

TEST(Sentences, ManyAbbreviationsInARowStayLinear) {
  std::string text;
  while (text.size() < 1'000'000) text += "Dr. ";
  Pieces pieces = sentences(text, 240);
  EXPECT_FALSE(pieces.empty());
  for (const auto& piece : pieces) EXPECT_LE(piece.size(), 240u);
}

}  // namespace
}  // namespace app_lib::voice::text
