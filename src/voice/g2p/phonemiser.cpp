#include "voice/g2p/phonemiser.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "shell/log.hpp"
#include "voice/g2p/oov.hpp"
#include "voice/g2p/vocab.hpp"
#include "voice/text/unicode.hpp"

namespace app_lib::voice::g2p {
namespace {

std::shared_ptr<spdlog::logger> logger() { return shell::log::target("app_lib::voice::g2p"); }

shell::Result<std::string> read_file(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return shell::Result<std::string>::failure(std::generic_category().message(errno));
  std::string out;
  char buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  const int error = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (error) return shell::Result<std::string>::failure(std::generic_category().message(error));
  return out;
}

using Maps = std::pair<std::shared_ptr<const lexiphon::Dictionary>,
                       std::shared_ptr<const lexiphon::Dictionary>>;

// Both dictionaries are read before any pipeline is built, so a missing or damaged file costs
// a read, not two pipelines, on every attempt.
shell::Result<Maps> read_dictionaries(const std::filesystem::path& pack, bool british) {
  const std::string region = british ? "gb" : "us";
  std::shared_ptr<const lexiphon::Dictionary> maps[2];
  const char* kinds[] = {"gold", "silver"};
  for (int i = 0; i < 2; ++i) {
    const std::filesystem::path path = pack / (region + "_" + kinds[i] + ".json");
    auto text = read_file(path);
    if (!text) {
      return shell::Result<Maps>::failure("Couldn't read Vessa's dictionary (" + text.error() +
                                          ")");
    }
    try {
      maps[i] =
          std::make_shared<const lexiphon::Dictionary>(lexiphon::parse_dictionary(text.value()));
    } catch (const lexiphon::LexiconError& e) {
      // Nothing checks a dictionary once it is in place, so a damaged one is removed for the
      // download to fetch again; otherwise the voice would stay broken for good.
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      logger()->warn("voice: {} is damaged and was removed ({})", path.filename().string(),
                     e.what());
      return shell::Result<Maps>::failure(std::string("Vessa's dictionary is damaged (") +
                                          e.what() + ")");
    }
  }
  return Maps{std::move(maps[0]), std::move(maps[1])};
}

}  // namespace

// The outer pipeline's fallback: the voice's own, with a word it cannot read left out and
// noted, so one such word does not silence the whole piece.
class Phonemiser::SkipUnread final : public lexiphon::Fallback {
 public:
  explicit SkipUnread(std::unique_ptr<Oov> oov) : oov_(std::move(oov)) {}

  std::variant<std::string, lexiphon::FallbackError> phonemize(
      std::string_view word) const override {
    auto r = oov_->phonemize(word);
    if (std::holds_alternative<lexiphon::FallbackError>(r)) {
      unread_.emplace_back(word);
      return std::string();
    }
    return r;
  }

  // The pipeline reads a piece from its last word to its first; the list is in text order.
  std::vector<std::string> take_unread() {
    std::vector<std::string> out = std::exchange(unread_, {});
    std::reverse(out.begin(), out.end());
    return out;
  }

 private:
  std::unique_ptr<Oov> oov_;
  // The pipeline's fallback is called through a const interface; the phonemiser is used by
  // one thread at a time and empties this after each piece.
  mutable std::vector<std::string> unread_;
};

Phonemiser::Phonemiser(lexiphon::G2P outer, SkipUnread* skip, bool british)
    : outer_(std::move(outer)), skip_(skip), british_(british) {}

shell::Result<Phonemiser> Phonemiser::load(const std::filesystem::path& pack, bool british) {
  auto maps = read_dictionaries(pack, british);
  if (!maps) return shell::Result<Phonemiser>::failure(maps.error());
  auto oov = std::make_unique<Oov>(lexiphon::G2P::with_fallback(british, nullptr), british);
  auto skip = std::make_unique<SkipUnread>(std::move(oov));
  SkipUnread* held = skip.get();
  lexiphon::G2P outer = lexiphon::G2P::with_fallback(british, std::move(skip));
  outer.lexicon().set_gold(std::move(maps.value().first));
  outer.lexicon().set_silver(std::move(maps.value().second));
  return Phonemiser(std::move(outer), held, british);
}

Reading Phonemiser::phonemes(std::string_view text) {
  Reading reading;
  auto r = outer_.g2p(text);
  reading.unread = skip_->take_unread();
  if (!reading.unread.empty()) {
    // One line a piece, however many words it lost.
    std::string named;
    for (std::size_t i = 0; i < reading.unread.size() && i < 5; ++i) {
      named += (i ? ", '" : "'") + reading.unread[i] + "'";
    }
    if (reading.unread.size() > 5) named += ", …";
    logger()->warn("voice: left out {} word(s) nothing could read ({})", reading.unread.size(),
                   named);
  }
  if (auto* e = std::get_if<lexiphon::G2PError>(&r)) {
    logger()->warn("voice: g2p failed ({})", e->debug());
    return reading;
  }
  std::string raw = std::move(std::get<lexiphon::G2POutput>(r).phonemes);
  raw = text::replace_all(raw, "ɾ", "T");
  raw = text::replace_all(raw, "ʔ", "t");
  const std::string kept = vocabulary_filter(raw);
  for (std::string_view piece : space_collapse(kept)) {
    if (!reading.phonemes.empty()) reading.phonemes += ' ';
    reading.phonemes += piece;
  }
  return reading;
}

}  // namespace app_lib::voice::g2p
