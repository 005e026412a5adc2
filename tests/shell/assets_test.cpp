/*
 * Checks asset serving against an in-memory table of Brotli-packed files: which key a request path
 * leads to, whether that was a fallback, and the content type, policy and unpacked body that come
 * back. The fixture packs a small site, so serving has to unpack an entry before its body can
 * match. One entry is cut in half on purpose, to show what happens when a key exists but its data
 * cannot be unpacked. The later tests call the decompressor, the content type lookup and percent
 * decoding directly, without a table.
 */
#include "shell/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>

namespace {

// The length comes from the view, so content holding zero bytes is copied whole.
shell::Bytes bytes(std::string_view s) { return shell::Bytes(s.begin(), s.end()); }

shell::Bytes compress(const shell::Bytes& in) {
  std::size_t size = BrotliEncoderMaxCompressedSize(in.size()) + 16;
  shell::Bytes out(size);
  // size goes in as the capacity of out and comes back as the packed length, which the resize
  // below then trims to.
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(), in.data(), &size,
                        out.data());
  out.resize(size);
  return out;
}

// Holds packed bytes by key. find returns a view into the map's own storage, so it stays good
// while other keys are added but not once its entry is replaced or the table is gone.
class MemoryTable : public shell::AssetTable {
 public:
  void add(const std::string& key, const shell::Bytes& content) { files_[key] = compress(content); }
  // Skips the compressor, so a test can store bytes that are not a complete stream.
  void add_raw(const std::string& key, shell::Bytes packed) { files_[key] = std::move(packed); }
  std::optional<std::span<const std::uint8_t>> find(std::string_view key) const override {
    auto it = files_.find(std::string(key));
    if (it == files_.end()) return std::nullopt;
    return std::span<const std::uint8_t>(it->second);
  }
  std::vector<Entry> iter() const override {
    std::vector<Entry> out;
    for (const auto& [k, v] : files_) out.push_back({k, v});
    return out;
  }
  // Gives the same two hashes for any known key, scripts included, so a script served without a
  // policy cannot be explained by the table having no hashes for it.
  std::vector<std::string> csp_hashes(std::string_view key) const override {
    if (!files_.count(std::string(key))) return {};
    return {"'sha256-AAA='", "'sha256-BBB='"};
  }

 private:
  std::map<std::string, shell::Bytes> files_;
};

const char* kPolicy = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'";
// The hashes join script-src after 'self' in the order the table gives them; the other directives
// stay as they are in kPolicy.
const char* kPolicyWithHashes =
    "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='; style-src 'self' "
    "'unsafe-inline'";

class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.add("/index.html", bytes("<!DOCTYPE html><p>home"));
    table.add("/assets/theme-1.js", bytes("export const x = 1;"));
    table.add("/about.html", bytes("<p>about"));
    table.add("/docs/index.html", bytes("<p>docs"));
    table.add("/a b.txt", bytes("spaced"));
    shell::Bytes font;
    // Fills the font with varied binary bytes by keeping the low eight bits: for i = 1, 7919 >> 3
    // is 989, stored as 221.
    for (int i = 0; i < 5000; ++i) font.push_back(static_cast<std::uint8_t>((i * 7919) >> 3));
    font[0] = 'w', font[1] = 'O', font[2] = 'F', font[3] = '2';
    table.add("/fonts/geist.woff2", font);
    font_bytes = font;
    auto broken = compress(bytes("export const broken = true;"));
    // Half a stream cannot be unpacked, yet its key is still found, which is a different case from
    // a missing file.
    broken.resize(broken.size() / 2);
    table.add_raw("/assets/broken.js", broken);
  }
  MemoryTable table;
  shell::Bytes font_bytes;
};

TEST_F(ServeTest, RequestPathsAndTheirFallbacks) {
  struct Case {
    const char* request;
    const char* served;
    // False when the path itself names the key: empty and "/" mean the index, a trailing slash is
    // dropped and %20 is decoded. True when another key had to be tried, so /about giving
    // /about.html counts too. Paths with ".." are not resolved, and key case matters; both end at
    // the index.
    bool fallback;
  } cases[] = {
      {"/", "/index.html", false},
      {"", "/index.html", false},
      {"/index.html", "/index.html", false},
      {"/assets/theme-1.js", "/assets/theme-1.js", false},
      {"/assets/theme-1.js/", "/assets/theme-1.js", false},
      {"/about", "/about.html", true},
      {"/docs", "/docs/index.html", true},
      {"/docs/", "/docs/index.html", true},
      {"/a%20b.txt", "/a b.txt", false},
      {"/missing/route", "/index.html", true},
      {"/../index.html", "/index.html", true},
      {"/assets/../assets/theme-1.js", "/index.html", true},
      {"/assets/broken.js", "/index.html", true},
      {"/ASSETS/theme-1.js", "/index.html", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto served = shell::serve_asset(table, c.request, kPolicy);
    // The result is dereferenced below, so a failure has to stop here; it also ends the remaining
    // cases.
    ASSERT_TRUE(served.ok());
    EXPECT_EQ(served->key, c.served);
    EXPECT_EQ(served->fallback, c.fallback);
  }
}

TEST_F(ServeTest, HtmlCarriesThePolicyWithHashesEvenOnFallback) {
  for (const char* request : {"/", "/missing", "/assets/broken.js"}) {
    SCOPED_TRACE(request);
    auto served = shell::serve_asset(table, request, kPolicy);
    ASSERT_TRUE(served.ok());
    // The type follows the file that was served, not the one requested: the broken script comes
    // back as the HTML index.
    EXPECT_EQ(served->content_type, "text/html");
    ASSERT_TRUE(served->policy.has_value());
    EXPECT_EQ(*served->policy, kPolicyWithHashes);
  }
  auto script = shell::serve_asset(table, "/assets/theme-1.js", kPolicy);
  ASSERT_TRUE(script.ok());
  EXPECT_EQ(script->content_type, "text/javascript");
  EXPECT_FALSE(script->policy.has_value());
  EXPECT_EQ(script->body, bytes("export const x = 1;"));
}

TEST_F(ServeTest, FontIsServedByteForByte) {
  auto served = shell::serve_asset(table, "/fonts/geist.woff2", kPolicy);
  ASSERT_TRUE(served.ok());
  EXPECT_EQ(served->content_type, "font/woff2");
  EXPECT_EQ(served->body, font_bytes);
}

TEST(Serve, FailsOnlyWhenIndexIsMissing) {
  // With no index there is nothing left to fall back to, so both the root and an unknown path
  // fail.
  MemoryTable empty;
  EXPECT_FALSE(shell::serve_asset(empty, "/", kPolicy).ok());
  EXPECT_FALSE(shell::serve_asset(empty, "/x.js", kPolicy).ok());
}

TEST(Brotli, CorruptOrTrailingBytesGiveNothing) {
  auto good = compress(bytes("hello hello hello"));
  EXPECT_EQ(shell::brotli_decompress(good), bytes("hello hello hello"));
  // The stream is complete, but one byte is left over after its end, and that alone must refuse
  // it.
  auto trailing = good;
  trailing.push_back(0x42);
  EXPECT_FALSE(shell::brotli_decompress(trailing).has_value());
  auto truncated = good;
  truncated.pop_back();
  EXPECT_FALSE(shell::brotli_decompress(truncated).has_value());
  EXPECT_FALSE(shell::brotli_decompress(bytes("not brotli at all")).has_value());
  shell::Bytes big(200000);
  // The pattern repeats every 251 bytes, which divides no power of two, so a lost or repeated
  // block of such a size would shift the content and show up. It also packs far smaller than its
  // 200000 bytes, so the output has to outgrow the input.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 251);
  EXPECT_EQ(shell::brotli_decompress(compress(big)), big);
}

TEST(ContentType, ByExtensionThenByContent) {
  struct Case {
    const char* path;
    // A std::string, so the last case can carry a leading zero byte with an explicit length of 3.
    // The body "x" would read as plain text, which shows that a known extension wins over content.
    std::string body;
    const char* type;
  } cases[] = {
      {"/index.html", "x", "text/html"},
      {"/a.js", "x", "text/javascript"},
      {"/pdf.worker.mjs", "x", "text/javascript"},
      {"/s.css", "x", "text/css"},
      {"/f.woff2", "x", "font/woff2"},
      {"/i.png", "x", "image/png"},
      {"/i.svg", "x", "image/svg+xml"},
      {"/LICENSE.txt", "x", "text/plain"},
      {"/blob", "\x89PNG\r\n", "image/png"},
      {"/blob", "wOF2....", "font/woff2"},
      {"/blob", "plain words", "text/plain"},
      {"/blob", std::string("\x00\x01\x02", 3), "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + std::string(" ") + c.body);
    auto b = bytes(c.body);
    EXPECT_EQ(shell::content_type_for(c.path, b), c.type);
  }
}

TEST(PercentDecode, DecodesValidEscapesOnly) {
  EXPECT_EQ(shell::percent_decode("/a%20b%2Fc"), "/a b/c");
  EXPECT_EQ(shell::percent_decode("/100%"), "/100%");
  // An escape with non-hex digits or cut short is kept as written instead of being dropped or
  // failing the whole path.
  EXPECT_EQ(shell::percent_decode("/%zz%4"), "/%zz%4");
  EXPECT_EQ(shell::percent_decode("%2e%2E"), "..");
}

}  // namespace
