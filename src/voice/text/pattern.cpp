#define PCRE2_CODE_UNIT_WIDTH 8
#include "voice/text/pattern.hpp"

#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

namespace app_lib::voice::text {
namespace {

// PCRE2's \s also takes U+180E, which Unicode no longer counts as white space.
constexpr std::string_view kWhiteSpace =
    "\\t\\n\\x0B\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}";

// Rewrites \s (in and outside character classes) and \S (outside them) as Unicode White_Space.
std::string with_white_space_classes(std::string_view source) {
  std::string out;
  bool in_class = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    char c = source[i];
    if (c == '\\' && i + 1 < source.size()) {
      char next = source[++i];
      if (in_class && next == 's') {
        out += kWhiteSpace;
      } else if (!in_class && (next == 's' || next == 'S')) {
        out += next == 's' ? "[" : "[^";
        out += kWhiteSpace;
        out += ']';
      } else {
        out += c;
        out += next;
      }
      continue;
    }
    if (c == '[' && !in_class) {
      in_class = true;
      out += c;
      // A "]" (after an optional "^") at the start of a class is a literal.
      if (i + 1 < source.size() && source[i + 1] == '^') out += source[++i];
      if (i + 1 < source.size() && source[i + 1] == ']') out += source[++i];
      continue;
    }
    if (c == ']' && in_class) in_class = false;
    out += c;
  }
  return out;
}

// Per-thread match resources: JIT code runs on its own stack, which is given room enough for
// long texts, and one match attempt has a bound on its work, so no pattern can backtrack
// without end.
struct MatchResources {
  pcre2_match_context* context = pcre2_match_context_create(nullptr);
  pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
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

pcre2_match_context* match_context() {
  thread_local MatchResources resources;
  return resources.context;
}

}  // namespace

std::optional<std::string_view> Match::group(int i) const {
  if (i < 0 || i >= groups_) return std::nullopt;
  std::size_t start = ovector_[2 * i];
  std::size_t end = ovector_[2 * i + 1];
  if (start == PCRE2_UNSET) return std::nullopt;
  return subject_.substr(start, end - start);
}

Pattern::Pattern(std::string_view source) {
  std::string expanded = with_white_space_classes(source);
  pcre2_compile_context* compile = pcre2_compile_context_create(nullptr);
  // "^" under (?m) starts a line only after a line feed.
  pcre2_set_newline(compile, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expanded.data()), expanded.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error, &offset, compile);
  pcre2_compile_context_free(compile);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    std::fprintf(stderr, "voice text: pattern %s does not compile at %zu: %s\n", expanded.c_str(),
                 static_cast<std::size_t>(offset), reinterpret_cast<char*>(message));
    std::abort();
  }
  // Without JIT support the interpreter runs the same pattern.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  code_ = code;
}

Pattern::~Pattern() { pcre2_code_free(static_cast<pcre2_code*>(code_)); }

std::string Pattern::replace(std::string_view text, const Rewrite& rewrite) const {
  auto* code = static_cast<pcre2_code*>(code_);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  if (!data) return std::string(text);
  auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this offset is already in `out`
  std::size_t start = 0;
  uint32_t options = 0;  // the first call checks the UTF-8, later ones need not
  while (start <= text.size()) {
    int rc = pcre2_match(code, subject, text.size(), start, options, data, match_context());
    options = PCRE2_NO_UTF_CHECK;
    if (rc < 0) break;  // no further match, or nothing more that can be matched
    std::size_t begin = ovector[0];
    std::size_t end = ovector[1];
    out.append(text.substr(copied, begin - copied));
    rewrite(Match(text, ovector, rc == 0 ? static_cast<int>(pcre2_get_ovector_count(data)) : rc),
            out);
    copied = end;
    if (end > begin) {
      start = end;
    } else {
      // An empty match: go on after the next code point.
      if (end >= text.size()) break;
      std::size_t next = end + 1;
      while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
        ++next;
      }
      out.append(text.substr(end, next - end));
      copied = next;
      start = next;
    }
  }
  out.append(text.substr(copied));
  pcre2_match_data_free(data);
  return out;
}

std::string Pattern::replace(std::string_view text, std::string_view with) const {
  return replace(text, [with](const Match&, std::string& out) { out.append(with); });
}

}  // namespace app_lib::voice::text
