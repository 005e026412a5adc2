#pragma once
// Code points, case and letter tests for the lexicon and the pipeline, on GLib's Unicode tables.
#include <string>
#include <string_view>
#include <vector>

namespace lexiphon::utf8 {

/// The code points of well-formed UTF-8 (an ill-formed byte reads as U+FFFD).
std::vector<char32_t> decode(std::string_view text);
std::string encode(char32_t c);
std::string encode(const std::vector<char32_t>& text);

std::string lower(std::string_view text);
std::string upper(std::string_view text);
/// The first character upper-cased (possibly into more than one), the rest as given.
std::string capitalise_first(std::string_view text);

bool is_alphabetic(char32_t c);
bool is_upper(char32_t c);
/// True for an empty text too.
bool all_alphabetic(std::string_view text);

}  // namespace lexiphon::utf8
