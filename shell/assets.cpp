/*
 * Turns a request path into a decompressed file with its content type and, for HTML, its security
 * policy. serve_asset drives the rest: it decodes the path, tries a fixed list of keys through
 * AssetTable::get, which inflates the stored Brotli bytes, then labels the body by key and
 * content. Failure travels as an empty optional up to serve_asset, which moves on to the next key
 * and reports an error only when the list runs out. Nothing is cached, so each request
 * decompresses again.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <array>

#include "log.hpp"

namespace shell {

std::optional<Bytes> AssetTable::get(std::string_view key) const {
  auto found = find(key);
  if (!found) return std::nullopt;
  return brotli_decompress(*found);
}

// Success needs a complete stream: empty input leaves the loop before the decoder runs, and
// truncated input leaves it still asking for more, so both return nothing.
std::optional<Bytes> brotli_decompress(std::span<const std::uint8_t> compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  Bytes out;
  std::array<std::uint8_t, 4096> in_buf{};
  std::array<std::uint8_t, 4096> out_buf{};
  std::size_t offset = 0;
  std::size_t avail_in = 0;
  const std::uint8_t* next_in = in_buf.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  for (;;) {
    // Input is refilled only on request. When the output buffer filled up instead, next_in and
    // avail_in must stay as they are, or the unread rest of the chunk would be lost.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      if (offset >= compressed.size()) break;
      avail_in = std::min(in_buf.size(), compressed.size() - offset);
      std::copy_n(compressed.data() + offset, avail_in, in_buf.data());
      offset += avail_in;
      next_in = in_buf.data();
    }
    std::size_t avail_out = out_buf.size();
    std::uint8_t* next_out = out_buf.data();
    result =
        BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // next_out marks how far the decoder wrote, so a partly filled buffer adds only its real
    // bytes.
    out.insert(out.end(), out_buf.data(), next_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS || result == BROTLI_DECODER_RESULT_ERROR) break;
  }
  BrotliDecoderDestroyInstance(state);
  // Trailing bytes after a complete stream mean the value is not what was stored.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0 || offset != compressed.size())
    return std::nullopt;
  return out;
}

std::string percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied as it stands. "%41" gives
    // 4 * 16 + 1 = 65, the letter A.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex(text[i + 1]);
      int lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // With the loop's own step this passes the whole escape. Decoded output is not scanned
        // again, so "%2541" becomes "%41".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool starts_with_bytes(std::span<const std::uint8_t> b, std::string_view magic) {
  if (b.size() < magic.size()) return false;
  // The cast matters where char is signed: 0x89 would otherwise compare as a negative number and
  // never match.
  for (std::size_t i = 0; i < magic.size(); ++i)
    if (b[i] != static_cast<std::uint8_t>(magic[i])) return false;
  return true;
}

// Decides between text and binary: control bytes other than newline, carriage return and tab also
// fail. The lead byte sets the length, so 0xE2 calls for two continuation bytes. An empty body
// passes.
bool valid_utf8(std::span<const std::uint8_t> b) {
  std::size_t i = 0;
  while (i < b.size()) {
    std::uint8_t c = b[i];
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    if (extra < 0 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t')) return false;
    if (i + extra >= b.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k)
      if ((b[i + k] >> 6) != 0x2) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

// A known extension wins over the content, and matching is case-sensitive. The text check comes
// last because a file with a known signature could also pass as text.
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> body) {
  struct Ext {
    std::string_view ext, type;
  };
  static constexpr Ext kTypes[] = {{".html", "text/html"},        {".js", "text/javascript"},
                                   {".mjs", "text/javascript"},   {".css", "text/css"},
                                   {".woff2", "font/woff2"},      {".png", "image/png"},
                                   {".svg", "image/svg+xml"},     {".txt", "text/plain"},
                                   {".json", "application/json"}, {".wasm", "application/wasm"}};
  for (const auto& t : kTypes)
    if (ends_with(path, t.ext)) return std::string(t.type);
  if (starts_with_bytes(body, "\x89PNG")) return "image/png";
  if (starts_with_bytes(body, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with_bytes(body, "GIF8")) return "image/gif";
  if (starts_with_bytes(body, "wOF2")) return "font/woff2";
  if (starts_with_bytes(body, "wOFF")) return "font/woff";
  if (starts_with_bytes(body, "%PDF")) return "application/pdf";
  // The explicit length keeps the leading NUL; without it the view would be empty and match every
  // body.
  if (starts_with_bytes(body, std::string_view("\0asm", 4))) return "application/wasm";
  if (valid_utf8(body)) return "text/plain";
  return "application/octet-stream";
}

// Hashes go before the semicolon that ends the directive: "script-src 'self'; img-src *" with hash
// H becomes "script-src 'self' H; img-src *". With no hashes the policy stays untouched.
std::string policy_with_hashes(std::string_view policy, const std::vector<std::string>& hashes) {
  std::string out(policy);
  if (hashes.empty()) return out;
  std::string extra;
  for (const auto& h : hashes) extra += " " + h;
  auto at = out.find("script-src");
  if (at == std::string::npos) return out + "; script-src 'self'" + extra;
  auto end = out.find(';', at);
  if (end == std::string::npos) end = out.size();
  out.insert(end, extra);
  return out;
}

Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path,
                                std::string_view policy) {
  std::string_view raw = request_path;
  // One trailing slash goes before decoding, so "/docs/" and "/docs" look up the same keys, and
  // "/" ends up as index.html.
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = percent_decode(raw);
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);

  // For "/docs" the keys tried are /docs, /docs.html, /docs/index.html and /index.html, in that
  // order.
  const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
  for (std::size_t i = 0; i < std::size(candidates); ++i) {
    std::string key = "/" + candidates[i];
    // An entry that fails to decompress looks the same as a missing one, so the search goes on.
    auto body = table.get(key);
    if (!body) continue;
    ServedAsset served;
    served.fallback = i > 0;
    if (i == std::size(candidates) - 1 && candidates[0] != "index.html")
      log::target("shell::assets")->info("asset {} not found, serving index.html", path);
    served.content_type = content_type_for(key, *body);
    // Keyed on the file served, so a fallback to index.html carries the policy and the HTML type.
    if (ends_with(key, ".html")) served.policy = policy_with_hashes(policy, table.csp_hashes(key));
    // The key is moved only after the type, policy and hash lookups have read it.
    served.key = std::move(key);
    served.body = std::move(*body);
    return served;
  }
  return Result<ServedAsset>::failure("asset not found: " + path);
}

}  // namespace shell
