/*
 * Builds a RefPage from raw HTML by searching the text for a few tags, without parsing the
 * document. page_from_html takes the title from the title element and the other fields from meta
 * tags, which meta_content finds with the help of attr_span. The searches run on a lowercased copy
 * while the values are cut from the untouched HTML at the same offsets, so lowering must keep
 * every byte in its place. Text cut from the page goes through tidy_title, which decodes character
 * references before it collapses white space and limits the length.
 */
#include "refs/page.hpp"

#include <cstdint>
#include <vector>

#include "text.hpp"

namespace app_lib::refs {
namespace {

bool is_attr_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Both "233" and "xE9" give 233. When nothing comes back, the caller leaves the reference in the
// text as it was written.
std::optional<std::uint32_t> numeric_reference(std::string_view body) {
  // body is what lies between "&#" and ";".
  int base = 10;
  if (!body.empty() && (body[0] == 'x' || body[0] == 'X')) {
    base = 16;
    body.remove_prefix(1);
  }
  // Tested after the x is gone, so "&#x;" is refused like "&#;" instead of reading as zero.
  if (body.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : body) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    n = n * base + d;
    // Checked after every digit, so n stays small enough that the next multiplication cannot
    // overflow, however many digits follow.
    if (n > 0x10ffff) return std::nullopt;
  }
  // Surrogate halves are not characters and have no valid UTF-8 form.
  if (n >= 0xd800 && n <= 0xdfff) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// Works in one pass and does not scan its own output again, so "&amp;lt;" becomes "&lt;" and not
// "<". Names match in lower case only, and whatever is not recognised is copied unchanged.
std::string decode_references(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // Only a short name can be a reference, so the search for its ";" stays within reach: a
    // search to the end for every "&" made long runs of them quadratic.
    std::size_t semi = text.substr(i + 1, 12).find(';');
    if (semi != std::string_view::npos) {
      // The search began at i + 1, so its result is turned into an offset in text. For "&lt;" with
      // i = 4, find gives 2, semi becomes 7 and the name is the 2 characters from offset 5.
      semi += i + 1;
      std::string_view name = text.substr(i + 1, semi - i - 1);
      bool done = false;
      for (const auto& [n, v] : kNamed)
        if (name == n) {
          out += v;
          done = true;
          break;
        }
      if (!done && !name.empty() && name[0] == '#')
        if (auto c = numeric_reference(name.substr(1))) {
          text::append_utf8(out, *c);
          done = true;
        }
      if (done) {
        i = semi + 1;
        continue;
      }
    }
    // Only the "&" itself is copied and the scan goes on right behind it, so "&&lt;" still gives
    // "&<".
    out += text[i++];
  }
  return out;
}

}  // namespace

shell::json RefPage::to_json() const {
  shell::json out = shell::json::object();
  out["url"] = url;
  out["title"] = title;
  out["site"] = site;
  out["author"] = author;
  out["published"] = published;
  out["untitled"] = untitled;
  return out;
}

// Because decoding comes first, white space written as a reference collapses too: "  A &#10; B "
// gives "A B". The limit counts decoded characters, not bytes, so a multi-byte character is never
// cut in half.
std::string tidy_title(std::string_view text) {
  std::string decoded = decode_references(text);
  std::string out;
  std::size_t chars = 0;
  bool pending_space = false;
  for (std::size_t i = 0; i < decoded.size();) {
    auto [c, len] = text::decode(decoded, i);
    if (text::is_white_space(c)) {
      // Space is only remembered here and written once another character follows; at the start,
      // where out is empty, it is dropped.
      pending_space = !out.empty();
    } else {
      if (pending_space) {
        if (chars == kMaxTidied) break;
        out += ' ';
        ++chars;
        pending_space = false;
      }
      // With 299 characters in out, the space above becomes the 300th and the next word stops
      // here; the loop below then strips that space.
      if (chars == kMaxTidied) break;
      out.append(decoded, i, len);
      ++chars;
    }
    i += len;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Gives offsets instead of text so that a caller can search a lowercased tag and cut the value
// from the original. The name must be in the same letter case as the tag.
std::optional<std::pair<std::size_t, std::size_t>> attr_span(std::string_view tag,
                                                             std::string_view name) {
  std::string needle = std::string(name) + "=";
  for (std::size_t from = 0;;) {
    std::size_t hit = tag.find(needle, from);
    if (hit == std::string_view::npos) return std::nullopt;
    from = hit + 1;
    // A hit inside a longer word, such as "name=" in "itemname=", is passed over.
    if (hit != 0 && !is_attr_space(tag[hit - 1])) continue;
    std::size_t start = hit + needle.size();
    std::size_t end;
    if (start < tag.size() && (tag[start] == '"' || tag[start] == '\'')) {
      char quote = tag[start++];
      end = tag.find(quote, start);
      // A quote that is never closed lets the value run to the end of the tag.
      if (end == std::string_view::npos) end = tag.size();
    } else {
      end = start;
      while (end < tag.size() && !is_attr_space(tag[end])) ++end;
    }
    if (end == start) return std::nullopt;
    return std::make_pair(start, end - start);
  }
}

std::optional<std::string> attr(std::string_view tag, std::string_view name) {
  auto span = attr_span(tag, name);
  if (!span) return std::nullopt;
  return std::string(tag.substr(span->first, span->second));
}

// Each round handles one tag and resumes behind its ">", so the search always moves forward.
std::string meta_content(std::string_view html, std::string_view key) {
  std::string lower = text::ascii_lower(html);
  std::string want = text::ascii_lower(key);
  for (std::size_t from = 0;;) {
    std::size_t open = lower.find("<meta", from);
    if (open == std::string::npos) return {};
    std::size_t close = lower.find('>', open);
    if (close == std::string::npos) return {};
    from = close + 1;
    std::string_view tag = std::string_view(lower).substr(open, close - open);
    // The first of the three attributes that is present decides; the others are then not looked
    // at.
    std::optional<std::string> label = attr(tag, "name");
    if (!label) label = attr(tag, "property");
    if (!label) label = attr(tag, "itemprop");
    if (!label || *label != want) continue;
    auto span = attr_span(tag, "content");
    if (!span) continue;
    // The span counts from the start of the tag. In <meta name="author" content="Ann"> found at
    // 100 the value has offset 29 and length 3, so it is cut from html at 129 with its letter case
    // intact.
    std::string value = tidy_title(html.substr(open + span->first, span->second));
    if (!value.empty()) return value;
  }
}

std::string site_of(const net::link::Url& url) {
  std::string_view host = url.host;
  while (host.substr(0, 4) == "www.") host.remove_prefix(4);
  return std::string(host);
}

RefPage page_from_html(const net::link::Url& url, std::string_view html) {
  RefPage page;
  page.url = url.href;
  std::string lower = text::ascii_lower(html);
  for (std::size_t from = 0;;) {
    std::size_t hit = lower.find("<title", from);
    if (hit == std::string::npos) break;
    std::size_t gt = lower.find('>', hit);
    if (gt == std::string::npos) break;
    char next = hit + 6 < lower.size() ? lower[hit + 6] : '\0';
    // The character after "<title" must end the tag name, which keeps out longer names that merely
    // begin with it.
    if (hit + 6 == gt || is_attr_space(next) || next == '/') {
      std::size_t end = lower.find("</title", gt + 1);
      if (end != std::string::npos) page.title = tidy_title(html.substr(gt + 1, end - gt - 1));
      // The first title element settles the search even if it is empty or unclosed; og:title is
      // then tried below.
      break;
    }
    from = gt + 1;
  }
  if (page.title.empty()) page.title = meta_content(html, "og:title");
  page.site = meta_content(html, "og:site_name");
  if (page.site.empty()) page.site = site_of(url);
  page.author = meta_content(html, "author");
  if (page.author.empty()) page.author = meta_content(html, "citation_author");
  // The keys are tried in this order and the first one with any content wins, wherever the tags
  // stand in the page.
  for (const char* key :
       {"article:published_time", "citation_publication_date", "date", "dc.date"}) {
    page.published = meta_content(html, key);
    if (!page.published.empty()) break;
  }
  page.untitled = page.title.empty();
  return page;
}

RefPage untitled(const net::link::Url& url) {
  RefPage page;
  page.url = url.href;
  page.site = site_of(url);
  page.untitled = true;
  return page;
}

}  // namespace app_lib::refs
