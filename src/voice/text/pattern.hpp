#pragma once
// One compiled regular expression of the speech-text passes. Every pattern is a constant,
// built once per process in a function-local static, and shared read-only by all threads.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app_lib::voice::text {

/// The groups of one match.
class Match {
 public:
  Match(std::string_view subject, const std::size_t* ovector, int groups)
      : subject_(subject), ovector_(ovector), groups_(groups) {}
  /// Group `i` (0 is the whole match); absent when it took no part in the match.
  std::optional<std::string_view> group(int i) const;
  /// Group `i`, or the empty string when it took no part.
  std::string_view operator[](int i) const { return group(i).value_or(std::string_view{}); }

 private:
  std::string_view subject_;
  const std::size_t* ovector_;
  int groups_;
};

/// Appends the replacement of one match to the output.
using Rewrite = std::function<void(const Match&, std::string&)>;

class Pattern {
 public:
  /// Compiles with UTF and Unicode properties, so \d, \w and \b are Unicode-aware; \s and \S
  /// are narrowed to Unicode White_Space. A constant pattern that does not compile is a
  /// programming error and aborts.
  explicit Pattern(std::string_view source);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  /// Every non-overlapping match, left to right, replaced by what `rewrite` appends; text
  /// between matches is copied unchanged. Text that cannot be matched (ill-formed UTF-8, a
  /// resource limit) is copied unchanged from that point on.
  std::string replace(std::string_view text, const Rewrite& rewrite) const;
  /// The same with a fixed replacement text.
  std::string replace(std::string_view text, std::string_view with) const;

 private:
  void* code_;  // pcre2_code_8
};

}  // namespace app_lib::voice::text
