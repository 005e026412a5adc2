/*
 * Turns a folder holding Preview.html and its attachments into complete HTML pages or one encoded
 * PDF, and converts that record to JSON and back. `render_dir` tries the shapes in a fixed order:
 * workbook sheets, a lone PDF, slides, then a plain document. One `Inliner` serves the whole call,
 * so its budget and picture indexes run across all pages, and its list is taken only after the
 * last page is emitted. Every successful render leaves through `finish`, which holds it to the
 * record limit.
 */
#include "quicklook/render.hpp"

#include <sodium.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "quicklook/css.hpp"
#include "quicklook/pictures.hpp"
#include "quicklook/sanitize.hpp"
#include "quicklook/text.hpp"

namespace app_lib::quicklook {
namespace fs = std::filesystem;
namespace {

using R = shell::Result<Preview>;
using ojson = nlohmann::ordered_json;

constexpr std::string_view kTextAdjust = "html{-webkit-text-size-adjust:none}";
constexpr std::string_view kDocumentBase = "html,body{margin:0;padding:0;background:#fff}";
// The !important rules override the document's own margin and shadow on a slide, and the relative
// position makes the slide the origin for absolutely positioned children.
constexpr std::string_view kSlideBase =
    "html,body{margin:0;padding:0;background:transparent;overflow:hidden}div.slide{margin:0 "
    "!important;-webkit-box-shadow:none !important;box-shadow:none !important;position:relative}";

R could_not() { return R::failure(std::string(kCouldNotPreview)); }

// The base rules come after the document's styles, so they win where specificity is equal. Nothing
// is escaped here: callers pass the output of `cleaned_styles`, `attrs_html` and `emit`. Non-empty
// body attributes must begin with their own space, as they directly follow "<body".
std::string frame(std::string_view styles, std::string_view base, std::string_view body_attrs,
                  std::string_view content) {
  std::string out = "<!DOCTYPE html><html><head><style>";
  out += kTextAdjust;
  out += "</style><style>";
  out += styles;
  out += "</style><style>";
  out += base;
  out += "</style></head><body";
  out += body_attrs;
  out += '>';
  out += content;
  out += "</body></html>";
  return out;
}

// The first of several equal names wins, as in HTML parsing. The pointer refers into the tag and
// lives no longer than it does.
const Attr* first_attr(const Start& tag, std::string_view name) {
  for (const Attr& a : tag.attrs)
    if (a.name == name) return &a;
  return nullptr;
}

bool sheet_page_name(std::string_view value) {
  return is_attachment_name(value) && ascii_lower(value).ends_with(".html");
}

struct SheetEntry {
  std::string label;
  std::string name;
};

// Pairs each link to a sheet page with the header text gathered before it. For a TabHeader div
// holding "Sales", followed by a link to "Attachment1.html", the entry is "Sales" and that name.
// The text outlives the closing div because the link may come after it.
std::vector<SheetEntry> find_sheets(const std::vector<Tok>& toks) {
  std::vector<SheetEntry> out;
  std::string buffer;
  bool header = false;
  for (const Tok& tok : toks) {
    if (const Start* s = std::get_if<Start>(&tok)) {
      if (s->name == "div" && class_has(s->attrs, "TabHeader")) {
        header = true;
        buffer.clear();
      } else if (s->name == "a") {
        const Attr* href = first_attr(*s, "href");
        if (!href) continue;
        const std::string_view name = trim(href->value);
        if (!sheet_page_name(name)) continue;
        out.push_back({decode_entities(trim(buffer)), std::string(name)});
        // Cleared so that a following link without a header gets an empty label, not the previous
        // sheet's.
        buffer.clear();
      }
    } else if (const End* e = std::get_if<End>(&tok)) {
      // Any closing div ends the header, a nested one too; text after it is not part of the label.
      if (e->name == "div") header = false;
    } else if (const Text* t = std::get_if<Text>(&tok)) {
      if (header) buffer += t->raw;
    }
  }
  if (!out.empty()) return out;
  // Frames are looked at only when no link named a sheet. They carry no header text here, so their
  // labels stay empty.
  for (const Tok& tok : toks) {
    const Start* s = std::get_if<Start>(&tok);
    if (!s || s->name != "iframe") continue;
    const Attr* src = first_attr(*s, "src");
    if (!src) continue;
    const std::string_view name = trim(src->value);
    if (sheet_page_name(name)) out.push_back({"", std::string(name)});
  }
  return out;
}

// Labels and pages run in parallel. A sheet that cannot be read is skipped before either is added,
// so index n means the same sheet in both; the render fails only when no sheet is left.
R sheet_preview(const std::vector<SheetEntry>& sheets, Inliner& inliner) {
  Preview p;
  p.kind = PreviewKind::Sheet;
  for (const SheetEntry& sheet : sheets) {
    std::optional<std::string> text = inliner.text(sheet.name);
    if (!text) continue;
    Parsed sub = parse(*text, inliner);
    std::string styles = cleaned_styles(sub.styles, inliner);
    std::string attrs = attrs_html("body", sub.body_attrs, inliner);
    std::string content = emit(sub.body, inliner);
    p.pages.push_back(frame(styles, kDocumentBase, attrs, content));
    p.labels.push_back(sheet.label);
  }
  if (p.pages.empty()) return could_not();
  p.pictures = inliner.take_pictures();
  p.omitted = inliner.omitted();
  return finish(std::move(p));
}

std::string base64(std::string_view bytes) {
  const std::size_t n = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(n, '\0');
  sodium_bin2base64(out.data(), n, reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // Drops the closing NUL that the library writes and counts: three bytes give a length of 5 and a
  // result of 4 characters.
  out.resize(n - 1);
  return out;
}

// The lone embedded PDF's name, when the body shows nothing else.
std::optional<std::string> lone_pdf(const std::vector<Tok>& body) {
  std::optional<std::string> pdf;
  for (const Tok& tok : body) {
    if (const Text* t = std::get_if<Text>(&tok)) {
      if (!trim(t->raw).empty()) return std::nullopt;
      continue;
    }
    const Start* s = std::get_if<Start>(&tok);
    if (!s) continue;
    if (s->name != "img") {
      // A slide container sends the body on to the slide path, even if a PDF was already seen.
      if (class_has(s->attrs, "slide")) return std::nullopt;
      continue;
    }
    const Attr* src = first_attr(*s, "src");
    const std::string_view value = src ? trim(src->value) : std::string_view();
    if (!pdf && is_attachment_name(value) && ascii_lower(value).ends_with(".pdf")) {
      pdf = std::string(value);
      continue;
    }
    // Reached by an image that is not a PDF attachment, by one without a source, and by a second
    // PDF: in each case the PDF is not alone.
    return std::nullopt;
  }
  return pdf;
}

// Finds the first block after a "div.slide" that gives both sizes; one that lacks either is passed
// over. With "div.slide{color:red} div.slide{width:720px;height:540px}" the first block yields
// nothing and the second gives 720 and 540. The sheet is lowered first because `slide_size`
// compares property names exactly.
std::optional<std::pair<std::uint32_t, std::uint32_t>> slide_dimensions(
    const std::vector<std::string>& sheets) {
  for (const std::string& raw : sheets) {
    const std::string sheet = ascii_lower(raw);
    for (std::size_t at = sheet.find("div.slide"); at != std::string::npos;
         at = sheet.find("div.slide", at + 1)) {
      const std::size_t open = sheet.find('{', at);
      // No brace follows in this sheet, so later matches in it cannot have a block either; the
      // next sheet is tried.
      if (open == std::string::npos) break;
      const std::size_t close = sheet.find('}', open);
      if (close == std::string::npos) break;
      const std::string_view block = std::string_view(sheet).substr(open + 1, close - open - 1);
      auto w = slide_size(block, "width");
      auto h = slide_size(block, "height");
      if (w && h) return std::pair{*w, *h};
    }
  }
  return std::nullopt;
}

// Finds the outermost slide divs as inclusive token ranges by counting open divs. The tokens slide
// div, div, end, end take the depth through 1, 2, 1, 0 and give the range 0 to 3. A slide div
// inside another only deepens the count, and tokens outside a slide belong to no range.
std::vector<std::pair<std::size_t, std::size_t>> split_slides(const std::vector<Tok>& body) {
  std::vector<std::pair<std::size_t, std::size_t>> slides;  // [first, last]
  std::size_t depth = 0, first = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (const Start* s = std::get_if<Start>(&body[i])) {
      if (s->name != "div" || s->self_closing) continue;
      if (depth == 0) {
        if (class_has(s->attrs, "slide")) {
          depth = 1;
          first = i;
        }
      } else {
        ++depth;
      }
    } else if (const End* e = std::get_if<End>(&body[i])) {
      // The depth test comes first, so a stray closing div outside a slide cannot wrap the
      // unsigned counter.
      if (depth > 0 && e->name == "div" && --depth == 0) slides.emplace_back(first, i);
    }
  }
  // A slide that is never closed runs to the last token instead of being lost.
  if (depth > 0 && !body.empty()) slides.emplace_back(first, body.size() - 1);
  return slides;
}

std::optional<std::string> read_preview_html(const fs::path& folder) {
  const fs::path file = folder / "Preview.html";
  std::error_code ec;
  // Looks at the entry itself, so a symbolic link is refused even when it leads to a regular file.
  auto st = fs::symlink_status(file, ec);
  if (ec || st.type() != fs::file_type::regular) return std::nullopt;
  auto size = fs::file_size(file, ec);
  if (ec || size > kTextLimit) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Checked again on what was read, as the file may have grown since it was measured.
  if (in.bad() || bytes.size() > kTextLimit) return std::nullopt;
  return bytes;
}

// The unsigned test must come first, because `is_number_integer` also holds for unsigned values.
// Negative numbers, fractions such as 720.5 and values above 4294967295 give nothing instead of
// being cut to fit.
std::optional<std::uint32_t> small_unsigned(const ojson& v) {
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n <= 0xFFFFFFFFu) return static_cast<std::uint32_t>(n);
  } else if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    if (n >= 0 && n <= 0xFFFFFFFFll) return static_cast<std::uint32_t>(n);
  }
  return std::nullopt;
}

// One item that is not a string refuses the whole list, so indexes never shift.
std::optional<std::vector<std::string>> strings(const ojson& v) {
  if (!v.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : v) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

// These words are the stored form that `from_json` compares against; a new kind needs an entry in
// both.
std::string_view kind_text(PreviewKind kind) {
  switch (kind) {
    case PreviewKind::Slides:
      return "slides";
    case PreviewKind::Document:
      return "document";
    case PreviewKind::Sheet:
      return "sheet";
    case PreviewKind::Pdf:
      return "pdf";
  }
  return "document";
}

// Used for the log line; `from_json` does not accept these capitalised forms.
std::string_view kind_display(PreviewKind kind) {
  switch (kind) {
    case PreviewKind::Slides:
      return "Slides";
    case PreviewKind::Document:
      return "Document";
    case PreviewKind::Sheet:
      return "Sheet";
    case PreviewKind::Pdf:
      return "Pdf";
  }
  return "Document";
}

std::string to_json(const Preview& p) {
  ojson out = ojson::object();
  out["kind"] = kind_text(p.kind);
  out["pages"] = p.pages;
  out["pictures"] = p.pictures;
  out["width"] = p.width ? ojson(*p.width) : ojson(nullptr);
  out["height"] = p.height ? ojson(*p.height) : ojson(nullptr);
  out["labels"] = p.labels;
  out["pdf"] = p.pdf ? ojson(*p.pdf) : ojson(nullptr);
  out["omitted"] = p.omitted;
  // Compact output in insertion order. Invalid UTF-8 is replaced with U+FFFD, where the default
  // handler would throw.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Preview> from_json(std::string_view text) {
  // A key twice at the top level is refused, which the parser alone would not notice.
  bool twice = false;
  std::set<std::string> seen;
  auto watch = [&](int depth, ojson::parse_event_t event, ojson& parsed) {
    // Depth 1 means the keys of the outermost object; repeated keys in nested objects are not
    // noticed.
    if (depth == 1 && event == ojson::parse_event_t::key) {
      if (!seen.insert(parsed.get<std::string>()).second) twice = true;
    }
    return true;
  };
  // The last argument turns exceptions off, so malformed text comes back as a discarded value and
  // is refused below.
  ojson v = ojson::parse(text.begin(), text.end(), watch, false);
  if (twice || v.is_discarded() || !v.is_object()) return std::nullopt;
  // Checked before any lookup, because `[]` on a non-const object would insert a missing key as
  // null. Pictures, sizes and the PDF may be absent.
  for (const char* key : {"kind", "pages", "labels", "omitted"})
    if (!v.contains(key)) return std::nullopt;

  Preview p;
  const ojson& kind = v["kind"];
  if (!kind.is_string()) return std::nullopt;
  const std::string k = kind.get<std::string>();
  if (k == "slides")
    p.kind = PreviewKind::Slides;
  else if (k == "document")
    p.kind = PreviewKind::Document;
  else if (k == "sheet")
    p.kind = PreviewKind::Sheet;
  else if (k == "pdf")
    p.kind = PreviewKind::Pdf;
  else
    return std::nullopt;
  auto pages = strings(v["pages"]);
  auto labels = strings(v["labels"]);
  auto omitted = small_unsigned(v["omitted"]);
  if (!pages || !labels || !omitted) return std::nullopt;
  p.pages = std::move(*pages);
  p.labels = std::move(*labels);
  p.omitted = *omitted;
  if (v.contains("pictures")) {
    auto pictures = strings(v["pictures"]);
    if (!pictures) return std::nullopt;
    p.pictures = std::move(*pictures);
  }
  // A missing or null size leaves the field unset, which is how `to_json` writes an unset one. Any
  // other value must be a whole number in range, or the record is refused.
  for (auto [key, into] : {std::pair{"width", &p.width}, std::pair{"height", &p.height}}) {
    if (!v.contains(key) || v[key].is_null()) continue;
    auto n = small_unsigned(v[key]);
    if (!n) return std::nullopt;
    *into = *n;
  }
  if (v.contains("pdf") && !v["pdf"].is_null()) {
    if (!v["pdf"].is_string()) return std::nullopt;
    p.pdf = v["pdf"].get<std::string>();
  }
  return p;
}

// Compares whole words of the class list, case included: "wide slide" has "slide", but
// "slide-notes" does not. Every class attribute of the tag is searched, not just the first.
bool class_has(std::span<const Attr> attrs, std::string_view name) {
  for (const Attr& a : attrs) {
    if (a.name != "class") continue;
    std::string_view rest = a.value;
    std::size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size()) {
        // A copy of the position is advanced, so the code point that ends the run is left for the
        // next loop.
        std::size_t at = i;
        if (!is_white_space(next_code_point(rest, at))) break;
        i = at;
      }
      std::size_t start = i;
      while (i < rest.size()) {
        std::size_t at = i;
        if (is_white_space(next_code_point(rest, at))) break;
        i = at;
      }
      if (i > start && rest.substr(start, i - start) == name) return true;
    }
  }
  return false;
}

// Reads one pixel size from the declarations of a block. In "color:red; width: 959.6px" the first
// name differs, the second matches, loses its unit and is rounded to 960. The name must match in
// full, so "max-width" is not taken for "width".
std::optional<std::uint32_t> slide_size(std::string_view block, std::string_view property) {
  std::size_t from = 0;
  while (from <= block.size()) {
    const std::size_t semi = block.find(';', from);
    const std::string_view decl =
        block.substr(from, semi == std::string_view::npos ? std::string_view::npos : semi - from);
    // One past the end stops the loop after the last declaration; a closing semicolon only adds an
    // empty one, which has no colon and is skipped.
    from = semi == std::string_view::npos ? block.size() + 1 : semi + 1;
    const std::size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    if (trim(decl.substr(0, colon)) != property) continue;
    std::string_view value = trim(decl.substr(colon + 1));
    while (value.ends_with("px")) value.remove_suffix(2);
    value = trim(value);
    const std::optional<double> number = parse_decimal(value);
    // An unreadable number lets a later declaration of the same property count, while a readable
    // one out of range ends the search with nothing.
    if (!number) continue;
    if (*number > 0 && *number < 20000) return static_cast<std::uint32_t>(std::round(*number));
    return std::nullopt;
  }
  return std::nullopt;
}

// Adds up the PDF, pages and pictures in bytes; labels are not counted. A total equal to the limit
// still passes.
shell::Result<Preview> finish(Preview p) {
  std::uint64_t total = p.pdf ? p.pdf->size() : 0;
  for (const auto& page : p.pages) total += page.size();
  for (const auto& picture : p.pictures) total += picture.size();
  if (total > kRecordLimit) return R::failure(std::string(kPreviewTooLarge));
  return p;
}

shell::Result<Preview> render_dir(const fs::path& folder, std::uint64_t budget) {
  const std::optional<std::string> bytes = read_preview_html(folder);
  if (!bytes) return could_not();
  const std::string text = strip_controls(to_text(*bytes));
  DirAttachments attachments(folder);
  Inliner inliner(attachments, budget);

  const std::vector<SheetEntry> sheets = find_sheets(tokenize(text));
  // Once sheets are found the front page itself is not rendered, and there is no falling back to
  // the other shapes if they fail.
  if (!sheets.empty()) return sheet_preview(sheets, inliner);

  Parsed parsed = parse(text, inliner);
  if (std::optional<std::string> pdf = lone_pdf(parsed.body)) {
    if (image_mime(*pdf) == std::optional<std::string_view>("application/pdf")) {
      std::optional<std::string> file = attachments.read(*pdf);
      if (!file) return could_not();
      std::string encoded = base64(*file);
      // The budget is charged for the encoded length, about four bytes for every three of the
      // file. Without room the render fails, as there is no other page to show.
      if (!inliner.claim_budget(encoded.size())) return could_not();
      Preview p;
      p.kind = PreviewKind::Pdf;
      p.pdf = std::move(encoded);
      p.omitted = inliner.omitted();
      return finish(std::move(p));
    }
  }

  const std::string styles = cleaned_styles(parsed.styles, inliner);
  const std::string attrs = attrs_html("body", parsed.body_attrs, inliner);
  const auto slides = split_slides(parsed.body);
  if (!slides.empty()) {
    Preview p;
    p.kind = PreviewKind::Slides;
    // Reads the styles as parsed, not the cleaned copy. Without a slide size only the viewport
    // width is used and the height stays unset.
    if (auto size = slide_dimensions(parsed.styles)) {
      p.width = size->first;
      p.height = size->second;
    } else {
      p.width = parsed.viewport_width;
    }
    for (const auto& [first, last] : slides) {
      // Both ends belong to the slide, hence the plus one: tokens 4 to 9 are six. The span only
      // views `parsed.body`, which must stay unchanged while pages are emitted.
      std::span<const Tok> tokens(parsed.body.data() + first, last - first + 1);
      p.pages.push_back(frame(styles, kSlideBase, attrs, emit(tokens, inliner)));
    }
    // Only after the loop, since emitting a slide may still add pictures or count omitted ones.
    p.pictures = inliner.take_pictures();
    p.omitted = inliner.omitted();
    return finish(std::move(p));
  }

  const std::string content = emit(parsed.body, inliner);
  // Cleaning may leave nothing to show; that is reported as a failure, not as a blank page.
  if (trim(content).empty()) return could_not();
  Preview p;
  p.kind = PreviewKind::Document;
  p.pages.push_back(frame(styles, kDocumentBase, attrs, content));
  p.width = parsed.viewport_width;
  p.pictures = inliner.take_pictures();
  p.omitted = inliner.omitted();
  return finish(std::move(p));
}

}  // namespace app_lib::quicklook
