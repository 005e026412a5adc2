#pragma once
// The voice's phonemiser: normalised text into the phoneme string the voice model takes, by
// the lexicon package with the voice pack's dictionaries and the voice's own fallback.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lexiphon/g2p.hpp"
#include "shell/result.hpp"

namespace app_lib::voice::g2p {

/// What one piece of text reads as.
struct Reading {
  /// Symbols of the voice, words separated by single spaces; empty when there is nothing to say.
  std::string phonemes;
  /// Words that no lexicon, split or rule could read, in text order; each was left out.
  std::vector<std::string> unread;
};

class Phonemiser {
 public:
  /// Reads the pack's dictionaries of the accent ("us_gold.json", "us_silver.json" or the
  /// "gb_" pair) and builds the two pipelines. A dictionary that does not parse is removed,
  /// so the next voice download fetches it again.
  static shell::Result<Phonemiser> load(const std::filesystem::path& pack, bool british);

  /// One sentence piece. Never fails: a word nothing can read is left out and named in the
  /// reading. One thread at a time.
  Reading phonemes(std::string_view text);

  bool british() const { return british_; }

 private:
  class SkipUnread;
  Phonemiser(lexiphon::G2P outer, SkipUnread* skip, bool british);

  lexiphon::G2P outer_;
  SkipUnread* skip_;  // owned by `outer_`
  bool british_;
};

}  // namespace app_lib::voice::g2p
