#pragma once
// What a reference keeps of a web page: its title, site, author and date, read from the start
// of the page's HTML.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/link.hpp"
#include "shell/invoke.hpp"

namespace app_lib::refs {

struct RefPage {
  std::string url;
  std::string title;
  std::string site;
  std::string author;
  std::string published;
  bool untitled = true;
  shell::json to_json() const;
};

inline constexpr std::size_t kMaxTidied = 300;

/// The page's reference from its HTML.
RefPage page_from_html(const net::link::Url& url, std::string_view html);

/// The content of the first <meta> whose name, property or itemprop is the key (letter case
/// ignored) and whose content is not empty, tidied; empty when there is none.
std::string meta_content(std::string_view html, std::string_view key);

/// Where the value of the attribute lies in the tag (offset and length); nothing when the tag
/// has no such attribute or its value is empty.
std::optional<std::pair<std::size_t, std::size_t>> attr_span(std::string_view tag,
                                                             std::string_view name);
/// The attribute's value; nothing when absent or empty.
std::optional<std::string> attr(std::string_view tag, std::string_view name);

/// Character references decoded, white space collapsed, at most 300 characters.
std::string tidy_title(std::string_view text);

/// The reference of a page that could not be read: its link and site only.
RefPage untitled(const net::link::Url& url);

/// The host without its leading "www." prefixes.
std::string site_of(const net::link::Url& url);

}  // namespace app_lib::refs
