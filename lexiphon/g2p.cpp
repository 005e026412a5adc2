/*
 * Turns text into a phoneme string. Links are first cut down to their visible text and kept as
 * markers with byte ranges; the text is then split into tokens whose ranges are matched against
 * those markers, and the tokens are tagged. Phonemes are resolved from the last token to the
 * first, because a token's lookup context describes the token after it. Each token goes through a
 * chain of steps that stops at the first result, and several steps send a piece of text through
 * the whole pipeline again. Threads share the compiled patterns and a logger slot behind a mutex.
 */
#include "g2p.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <glib.h>
#include <pcre2.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "symbols.hpp"
#include "utf8.hpp"
#include "voice/text/numbers.hpp"

namespace lexiphon {
namespace {

// Per-thread match resources: a bound on the work of one match attempt, so no pattern can
// backtrack without end, and room on the JIT stack for long chunks.
struct MatchResources {
  pcre2_match_context* context = pcre2_match_context_create(nullptr);
  pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
  // Without a context the matcher gets a null one and PCRE2 uses its defaults; without a stack,
  // JIT code uses its own small one.
  MatchResources() {
    if (!context) return;
    pcre2_set_match_limit(context, 1'000'000);
    pcre2_set_depth_limit(context, 100'000);
    if (stack) pcre2_jit_stack_assign(context, nullptr, stack);
  }
  ~MatchResources() {
    pcre2_jit_stack_free(stack);
    pcre2_match_context_free(context);
  }
};

// One set per thread, since a JIT stack must not serve two matches at the same time.
pcre2_match_context* match_context() {
  thread_local MatchResources resources;
  return resources.context;
}

// A constant pattern, compiled once and shared read-only; each match makes its own match data.
class Regex {
 public:
  Regex(const char* source, uint32_t options) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // UTF and UCP make \p{L}, \s and \d work on Unicode characters instead of bytes.
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source), PCRE2_ZERO_TERMINATED,
                          options | PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    if (!code_) std::abort();  // a constant that does not compile is a fault of the build
    // The result can be ignored: a pattern without JIT code is run by the interpreter.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  }
  ~Regex() { pcre2_code_free(code_); }
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // Every non-overlapping match from the start, as group offsets (start, end) per group.
  template <typename F>
  void each(std::string_view subject, F&& on_match) const {
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_, nullptr);
    std::size_t at = 0;
    // The subject's UTF-8 is checked once: checking it on every call would make a text of many
    // matches quadratic.
    uint32_t options = 0;
    while (at <= subject.size()) {
      // The search start is passed as an offset instead of cutting the subject, so ^ in a pattern
      // matches only at the real start of the subject and the offsets in ov count from there.
      int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), at,
                           options, md, match_context());
      options = PCRE2_NO_UTF_CHECK;
      // Negative covers both no match and an error such as a reached match limit; either way the
      // matches reported so far stand.
      if (rc < 0) break;
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
      on_match(ov, rc);
      at = ov[1];
      if (ov[1] == ov[0]) {
        // Past an empty match by one whole character, so the next start is a character's.
        ++at;
        while (at < subject.size() && (static_cast<unsigned char>(subject[at]) & 0xC0) == 0x80)
          ++at;
      }
    }
    pcre2_match_data_free(md);
  }

 private:
  pcre2_code* code_;
};

// Group 1 is the visible text, which cannot be empty; group 2 is the value, which can.
const Regex& link_pattern() {
  static const Regex re(R"(\[([^\]]+)\]\(([^\)]*)\))", 0);
  return re;
}

// The apostrophes of the first, fourth and last alternatives are the ASCII one and the curly
// pair; a curly one inside a word is a token of its own.
const Regex& token_pattern() {
  // The order matters, as the first alternative that fits wins. A minus joins a number only at the
  // start of a chunk: "-5" is one token, while "3-5" gives "3", "-" and "5". "1,234.5" and "don't"
  // each stay whole.
  static const Regex re(R"(
      ^['‘’]+
    | (?:^-)? (?: \d? [,.]? \d )+
    | [-_]+
    | ['‘’]{2,}
    | \p{L}+ (?: ' \p{L}+ )*
    | [^\s\-_0-9\p{L}']
    | ['‘’]+ \z
  )",
                        PCRE2_EXTENDED);
  return re;
}

// Accepts half a step or a whole number, with an optional sign: "+2" gives 2, "1.5" gives nothing,
// and so does a value beyond 32 bits.
std::optional<double> link_number(std::string_view v) {
  if (v == "0.5" || v == "+0.5") return 0.5;
  if (v == "-0.5") return -0.5;
  std::string_view digits = v;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int32_t n = 0;
  // from_chars takes a minus but not a plus, so the plus is removed first.
  std::string_view signed_text = v.starts_with('+') ? v.substr(1) : v;
  auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), n);
  if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return static_cast<double>(n);
}

// Commas are dropped wherever they stand, so "1,234" gives 1234. A decimal point, a lone sign or a
// value beyond 64 bits gives nothing, and the caller goes on to its next step.
std::optional<std::int64_t> parse_integer(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c != ',') digits += c;
  }
  std::string_view v = digits;
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty() || v == "-") return std::nullopt;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!(v[i] >= '0' && v[i] <= '9') && !(i == 0 && v[i] == '-')) return std::nullopt;
  }
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

// Accented Latin letters read as their plain letter, dashes as a space.
std::string fold(std::string_view text) {
  static const std::pair<std::u32string_view, char> kFolds[] = {
      {U"àáâãäå", 'a'}, {U"ç", 'c'},     {U"èéêë", 'e'}, {U"ìíîï", 'i'},
      {U"ñ", 'n'},      {U"òóôõö", 'o'}, {U"ùúûü", 'u'}, {U"–—", ' '}};
  std::string out;
  // Only lower-case letters are listed; a capital such as "É" passes through unchanged.
  for (char32_t c : utf8::decode(text)) {
    bool folded = false;
    for (const auto& [from, to] : kFolds) {
      if (from.find(c) != std::u32string_view::npos) {
        out += to;
        folded = true;
        break;
      }
    }
    if (!folded) out += utf8::encode(c);
  }
  return out;
}

bool is_punctuation(std::string_view text) {
  // These characters take several bytes in UTF-8, so they are compared before the one-byte test.
  if (text == "—" || text == "–" || text == "…") return true;
  if (text.size() != 1) return false;
  const unsigned char c = text[0];
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

std::mutex& logger_lock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<spdlog::logger>& logger_slot() {
  static std::shared_ptr<spdlog::logger> slot;
  return slot;
}

}  // namespace

// Returns a shared pointer by value, so the logger stays alive for the caller even if another
// thread replaces it meanwhile.
std::shared_ptr<spdlog::logger> logger() {
  std::lock_guard lock(logger_lock());
  return logger_slot() ? logger_slot() : spdlog::default_logger();
}

// A null logger brings back spdlog's default one.
void set_logger(std::shared_ptr<spdlog::logger> logger) {
  std::lock_guard lock(logger_lock());
  logger_slot() = std::move(logger);
}

std::string FallbackError::message() const { return "no phonemes matched for '" + word + "'"; }

std::string G2PError::debug() const { return "Fallback(NoPhonemes(\"" + fallback.word + "\"))"; }

std::optional<std::string> English::apply_rules(std::string_view word, std::string_view tag,
                                                const Lexicon& lexicon) const {
  // The first suffix rule that gives a result wins, in the order s, ed, ing.
  if (auto s = lexicon.stem_s(word, tag, std::nullopt, nullptr)) return s;
  if (auto ed = lexicon.stem_ed(word, tag, std::nullopt, nullptr)) return ed;
  return lexicon.stem_ing(word, tag, std::nullopt, nullptr);
}

// Marker ranges count bytes of the returned text, not of the input: "say [tea](/ti/) now" gives
// "say tea now" and a marker over 4 to 7 with the phonemes "ti".
std::pair<std::string, std::vector<LinkMarker>> preprocess_links(std::string_view text) {
  std::string out;
  std::vector<LinkMarker> markers;
  // End of the last link in the input; the text from here to the next link is still to be copied.
  std::size_t copied = 0;
  link_pattern().each(text, [&](const std::size_t* ov, int) {
    out.append(text.substr(copied, ov[0] - copied));
    const std::string_view visible = text.substr(ov[2], ov[3] - ov[2]);
    const std::string_view value = text.substr(ov[4], ov[5] - ov[4]);
    LinkMarker marker{out.size(), out.size() + visible.size()};
    out.append(visible);
    copied = ov[1];
    if (auto n = link_number(value)) {
      marker.kind = LinkMarker::Kind::Stress;
      marker.stress = *n;
    } else if (value.size() >= 1 && value.front() == '/' && value.back() == '/') {
      marker.kind = LinkMarker::Kind::Phonemes;
      // One leading slash and all trailing ones go. A value of just "/" leaves empty phonemes,
      // which makes the link silent.
      std::string_view inner = value.substr(1);
      while (inner.ends_with('/')) inner.remove_suffix(1);
      marker.text = inner;
    } else if (value.size() >= 1 && value.front() == '#' && value.back() == '#') {
      marker.kind = LinkMarker::Kind::Flags;
      std::string_view inner = value.substr(1);
      while (inner.ends_with('#')) inner.remove_suffix(1);
      marker.text = inner;
    } else {
      // A link with any other value keeps its visible text but leaves no marker.
      return;
    }
    markers.push_back(std::move(marker));
  });
  out.append(text.substr(copied));
  return {std::move(out), std::move(markers)};
}

// Expects valid UTF-8, which g2p() ensures before the call. The ranges are byte offsets into the
// whole text, so chunk offsets are shifted by the chunk's start.
std::vector<std::pair<MToken, std::pair<std::size_t, std::size_t>>> tokenize_with_offsets(
    std::string_view text) {
  std::vector<std::pair<MToken, std::pair<std::size_t, std::size_t>>> out;
  auto emit = [&](std::size_t start, std::size_t end) {
    MToken t;
    t.text = std::string(text.substr(start, end - start));
    out.emplace_back(std::move(t), std::make_pair(start, end));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    // Chunks are the runs between Unicode white space.
    auto space_at = [&](std::size_t at, std::size_t& len) {
      len = g_utf8_skip[static_cast<unsigned char>(text[at])];
      // A character cut off by the end of the text is stepped over as a single byte, which keeps
      // substr and the loop inside the text.
      if (at + len > text.size()) len = 1;
      return g_unichar_isspace(utf8::decode(text.substr(at, len)).front()) != 0;
    };
    std::size_t len = 0;
    if (space_at(i, len)) {
      i += len;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !space_at(end, len)) end += len;
    const std::string_view chunk = text.substr(i, end - i);
    const std::size_t before = out.size();
    token_pattern().each(chunk, [&](const std::size_t* ov, int) {
      if (ov[1] > ov[0]) emit(i + ov[0], i + ov[1]);
    });
    // A chunk in which no token was found is kept whole, so it is not lost from the output.
    if (out.size() == before) emit(i, end);
    i = end;
  }
  return out;
}

G2P::G2P(bool british) : G2P(Lexicon(british), PerceptronTagger::embedded(), nullptr) {}

G2P::G2P(Lexicon lexicon, std::shared_ptr<const PerceptronTagger> tagger,
         std::unique_ptr<Fallback> fallback)
    : lexicon_(std::move(lexicon)),
      tagger_(std::move(tagger)),
      rules_(std::make_unique<English>()),
      fallback_(std::move(fallback)) {
  // Compiles both patterns now, so a faulty one stops the program at construction and not at the
  // first text.
  link_pattern();
  token_pattern();
}

G2P G2P::with_fallback(bool british, std::unique_ptr<Fallback> fallback) {
  return G2P(Lexicon(british), PerceptronTagger::embedded(), std::move(fallback));
}

std::variant<G2POutput, G2PError> G2P::g2p(std::string_view input) const {
  // Ill-formed UTF-8 reads as U+FFFD, so the patterns and case tables only see valid text.
  std::string valid;
  if (!g_utf8_validate(input.data(), static_cast<gssize>(input.size()), nullptr)) {
    gchar* fixed = g_utf8_make_valid(input.data(), static_cast<gssize>(input.size()));
    valid = fixed;
    g_free(fixed);
    // The view now points into valid, which lives until the function returns.
    input = valid;
  }
  auto [text, markers] = preprocess_links(input);
  auto spans = tokenize_with_offsets(text);
  std::vector<MToken> tokens;
  tokens.reserve(spans.size());
  for (auto& [token, range] : spans) {
    for (const LinkMarker& m : markers) {
      // A marker applies only to tokens that lie wholly inside its range.
      if (range.first < m.start || range.second > m.end) continue;
      switch (m.kind) {
        case LinkMarker::Kind::Stress:
          token.stress = m.stress;
          break;
        case LinkMarker::Kind::Phonemes: {
          // The first token inside the link gets the phonemes, the rest nothing to say.
          bool first = true;
          // The current token is not in tokens yet, so this looks only at earlier ones. Their
          // texts have been moved out of spans, but the ranches are still there.
          for (std::size_t k = 0; k < tokens.size(); ++k) {
            if (spans[k].second.first >= m.start && spans[k].second.second <= m.end) first = false;
          }
          // An empty string is still a value: the lookup steps below run only when phonemes is
          // unset, so the later tokens of a link stay silent.
          token.phonemes = first ? m.text : std::string();
          break;
        }
        case LinkMarker::Kind::Flags:
          token.flags = m.text;
          break;
      }
    }
    tokens.push_back(std::move(token));
  }

  std::vector<std::string> words;
  words.reserve(tokens.size());
  for (const MToken& t : tokens) words.push_back(t.text);
  const std::vector<Tag> tags = tagger_->tag(words);
  for (std::size_t k = 0; k < tokens.size() && k < tags.size(); ++k) tokens[k].tag = tags[k].tag;

  const auto log = logger();
  if (log->should_log(spdlog::level::debug)) {
    log->debug("g2p '{}': {} tokens, {} tags", text, tokens.size(), tags.size());
    for (std::size_t k = 0; k < tokens.size(); ++k) log->debug("token {}: '{}'", k, tokens[k].text);
  }

  std::vector<LookupContext> contexts(tokens.size());
  // Runs a piece through the full pipeline as a text of its own, so it sees none of the tokens
  // around it.
  auto phonemes_of = [&](std::string_view piece) -> std::variant<std::string, G2PError> {
    auto r = g2p(piece);
    if (auto* e = std::get_if<G2PError>(&r)) return *e;
    return std::move(std::get<G2POutput>(r).phonemes);
  };

  // Backwards, so that the following token's phonemes are known before this token is looked up.
  for (std::size_t j = tokens.size(); j-- > 0;) {
    MToken& token = tokens[j];
    LookupContext& context = contexts[j];
    std::optional<double> stress = token.stress;
    // A stress from a link wins. Otherwise capitals decide: "NASA" gets the upper-case value,
    // "Paris" the mixed one and "tea" none.
    if (!stress && token.text != utf8::lower(token.text)) {
      stress = token.text == utf8::upper(token.text) ? Lexicon::kCapStressUpper
                                                     : Lexicon::kCapStressMixed;
    }
    if (j + 1 < tokens.size()) {
      const std::string& next = tokens[j + 1].text;
      const auto cps = utf8::decode(next);
      // If the next token starts with a letter, its spelling replaces the value that token stored
      // here from its phonemes. For a token such as a number, the stored value stays.
      if (!cps.empty() && utf8::is_alphabetic(cps.front())) {
        const std::string first = utf8::lower(utf8::encode(cps.front()));
        context.next_vowel =
            first == "a" || first == "e" || first == "i" || first == "o" || first == "u";
      }
      if (utf8::lower(next) == "to") context.next_to = true;
    }

    if (!token.phonemes) {
      token.phonemes = lexicon_.get_word(token.text, token.tag, stress, &context);
    }
    // Each part between hyphens is resolved alone and empty parts are skipped, so a token of
    // hyphens that gets this far ends up with empty phonemes.
    if (!token.phonemes && token.text.find('-') != std::string::npos && token.text.size() >= 2) {
      std::string joined;
      bool first = true;
      std::size_t start = 0;
      while (start <= token.text.size()) {
        std::size_t end = token.text.find('-', start);
        if (end == std::string::npos) end = token.text.size();
        if (end > start) {
          auto r = phonemes_of(std::string_view(token.text).substr(start, end - start));
          if (auto* e = std::get_if<G2PError>(&r)) return *e;
          if (!first) joined += ' ';
          joined += std::get<std::string>(r);
          first = false;
        }
        start = end + 1;
      }
      token.phonemes = std::move(joined);
    }
    if (!token.phonemes) {
      if (auto n = parse_integer(token.text)) {
        const std::string spoken = app_lib::voice::text::number_words(*n);
        // If the words equal the token, another pass would repeat this step without end.
        if (spoken != token.text) {
          auto r = phonemes_of(spoken);
          if (auto* e = std::get_if<G2PError>(&r)) return *e;
          token.phonemes = std::move(std::get<std::string>(r));
        }
      }
    }
    if (!token.phonemes) token.phonemes = rules_->apply_rules(token.text, token.tag, lexicon_);
    if (!token.phonemes) {
      // Counts characters, not bytes, so an accented letter belongs here.
      if (utf8::decode(token.text).size() < 2) {
        const std::string folded = fold(token.text);
        // The folded text goes through again only if it changed, which ends the recursion. "é" is
        // retried as "e"; a dash becomes a space, which has no tokens and so gives empty phonemes.
        if (folded != token.text) {
          auto r = phonemes_of(folded);
          if (auto* e = std::get_if<G2PError>(&r)) return *e;
          token.phonemes = std::move(std::get<std::string>(r));
        } else if (is_punctuation(token.text)) {
          const std::string_view kept = "!,.:;?";
          // These six marks stand for themselves in the output; other punctuation becomes a space.
          token.phonemes = token.text.size() == 1 && kept.find(token.text[0]) != kept.npos
                               ? token.text
                               : std::string(" ");
        } else {
          token.phonemes = std::string(kNoPhonemes);
        }
      } else if (fallback_) {
        auto r = fallback_->phonemize(token.text);
        if (auto* e = std::get_if<FallbackError>(&r)) {
          log->error("fallback error for '{}': {}", token.text, e->message());
          // A failed fallback ends the call for the whole text, not just for this token, and
          // nested calls pass the error up the same way.
          return G2PError{*e};
        }
        token.phonemes = std::move(std::get<std::string>(r));
      } else {
        std::string joined;
        bool first = true;
        // Without a fallback the word is spelled out. Each piece is one character and takes the
        // short branch above, so this does not recurse further.
        for (char32_t c : utf8::decode(token.text)) {
          auto r = phonemes_of(utf8::encode(c));
          if (auto* e = std::get_if<G2PError>(&r)) return *e;
          if (!first) joined += ' ';
          joined += std::get<std::string>(r);
          first = false;
        }
        token.phonemes = std::move(joined);
      }
    }

    if (j > 0 && token.phonemes) {
      // Stress marks and other symbols are skipped until the first vowel or consonant. If there is
      // none, as with punctuation, the previous token's context is left as it is.
      for (char32_t c : utf8::decode(*token.phonemes)) {
        if (is_vowel(c) || is_consonant(c)) {
          contexts[j - 1].next_vowel = is_vowel(c);
          break;
        }
      }
    }
  }

  G2POutput out;
  for (const MToken& t : tokens) {
    out.phonemes += t.phonemes ? *t.phonemes : std::string(kNoPhonemes);
    // Tokens from the tokenizer keep the default single space, so output that is not empty ends
    // with one.
    out.phonemes += t.whitespace;
  }
  out.tokens = std::move(tokens);
  return out;
}

}  // namespace lexiphon
