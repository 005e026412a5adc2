#pragma once
// A lenient HTML tokenizer for preview markup, and the decoder of the few character references
// that matter for judging attribute values.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app_lib::quicklook {

/// An attribute: lowercased name, value with character references decoded.
struct Attr {
  std::string name;
  std::string value;
  bool operator==(const Attr&) const = default;
};

/// Text as written, character references not decoded.
struct Text {
  std::string raw;
  bool operator==(const Text&) const = default;
};

/// A start tag: lowercased name, attributes in order with duplicates kept.
struct Start {
  std::string name;
  std::vector<Attr> attrs;
  bool self_closing = false;
  bool operator==(const Start&) const = default;
};

struct End {
  std::string name;
  bool operator==(const End&) const = default;
};

/// A comment, a declaration or a processing instruction.
struct Other {
  bool operator==(const Other&) const = default;
};

using Tok = std::variant<Text, Start, End, Other>;

/// One pass over the text; unclosed tags, quotes, comments and raw-text elements run to the end.
std::vector<Tok> tokenize(std::string_view text);

/// Decodes numeric references and the names lt, gt, amp, sol, tab, quot, apos, nbsp, colon and
/// newline; every other "&" stays as written.
std::string decode_entities(std::string_view text);

}  // namespace app_lib::quicklook
