/*
 * Compares what app_lib::config hands to the shell with the web build on disk and with literal
 * expected values. The asset tests share one embedded table: the first matches it to the build
 * directory in both directions, by content and by count, and the second expects its script hash
 * inside the policy served with the index page. The last test reads a single generated context and
 * unpacks the updater key down to its raw bytes.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/app_config.hpp"
#include "config/embedded_assets.hpp"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives empty bytes, not an error, so it shows up as a content
// mismatch against a non-empty asset.
shell::Bytes read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return shell::Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(EmbeddedAssets, EveryFileOfTheBuildOutputRoundTrips) {
  const auto& table = app_lib::config::embedded_assets();
  fs::path dist = LUMORA_DIST_DIR;
  ASSERT_TRUE(fs::is_directory(dist));
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    ++files;
    // generic_string puts forward slashes in the key whatever the platform, so assets/app.js under
    // dist becomes "/assets/app.js".
    std::string key = "/" + fs::relative(e.path(), dist).generic_string();
    SCOPED_TRACE(key);
    auto got = table.get(key);
    // Must stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, read(e.path()));
  }
  // An empty directory would let the loop pass without comparing anything.
  EXPECT_GT(files, 0u);
  // The loop proves that each file is in the table; equal counts also rule out table entries that
  // have no file behind them.
  EXPECT_EQ(table.iter().size(), files);
  EXPECT_FALSE(table.get("/no-such-file").has_value());
  EXPECT_FALSE(table.get("index.html").has_value());  // keys begin with "/"
}

TEST(EmbeddedAssets, IndexPolicyCarriesTheInjectedScriptHash) {
  const auto& table = app_lib::config::embedded_assets();
  auto hashes = table.csp_hashes("/index.html");
  ASSERT_EQ(hashes.size(), 1u);  // the bridge; index.html has no inline script or style
  // A SHA-256 digest is 32 bytes, which base64 writes as 44 characters ending in a single "=",
  // just before the closing quote.
  EXPECT_TRUE(hashes[0].starts_with("'sha256-") && hashes[0].ends_with("='"));
  EXPECT_TRUE(table.csp_hashes("/theme-init.js").empty());
  auto served = shell::serve_asset(table, "/", app_lib::config::kSecurityPolicy);
  ASSERT_TRUE(served.ok());
  // The comparison is exact, so directive order matters: script-src comes last and the hash is
  // appended to it.
  EXPECT_EQ(*served->policy,
            "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; img-src 'self' "
            "data: blob: asset: http://asset.localhost; style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:; script-src 'self' " +
                hashes[0]);
}

TEST(Configuration, IdentityWindowAndUpdater) {
  auto c = app_lib::config::generate_context();
  EXPECT_EQ(c.info.name, "Lumora");
  EXPECT_EQ(c.info.version, "0.9.4");
  EXPECT_EQ(c.info.identifier, "com.torvinkestly.lumora");
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_FALSE(w.create_at_startup);
  EXPECT_EQ(w.title, "Lumora");
  EXPECT_EQ(w.size.width, 1440);
  EXPECT_EQ(w.size.height, 900);
  ASSERT_TRUE(w.min_size.has_value());
  EXPECT_EQ(w.min_size->width, 1100);
  EXPECT_EQ(w.min_size->height, 700);
  EXPECT_FALSE(w.max_size.has_value());
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.drag_drop_handler);
  EXPECT_FALSE(w.transparent || w.always_on_top || w.visible_on_all_workspaces);
  EXPECT_EQ(c.default_icon.width, 32u);
  // 32 pixels wide at 4 bytes each is 128 bytes a row, so 4096 bytes also fixes the height at 32.
  EXPECT_EQ(c.default_icon.rgba.size(), 4096u);
  EXPECT_EQ(c.updater.platform_key, "linux-x86_64");
  ASSERT_EQ(c.updater.endpoints.size(), 1u);
  EXPECT_TRUE(c.updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(c.updater.endpoints[0].ends_with("/latest.json"));

  // The key is the base64 text of a minisign public-key file: a comment line naming the key ID,
  // then "Ed", the same ID and a 32-byte Ed25519 key.
  ASSERT_EQ(c.updater.pubkey.size(), 152u);
  // 152 base64 characters decode to at most 152 / 4 * 3 = 114 bytes, so 200 leaves room.
  std::string file(200, '\0');
  std::size_t len = 0;
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(),
                              c.updater.pubkey.data(), c.updater.pubkey.size(), nullptr, &len,
                              nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  // Drops the unused zero bytes, which could otherwise end up in the key line read below.
  file.resize(len);
  std::istringstream lines(file);
  std::string comment, key;
  std::getline(lines, comment);
  std::getline(lines, key);
  EXPECT_TRUE(comment.starts_with("untrusted comment: minisign public key "));
  unsigned char raw[64];
  std::size_t raw_len = 0;
  ASSERT_EQ(sodium_base642bin(raw, sizeof raw, key.data(), key.size(), nullptr, &raw_len, nullptr,
                              sodium_base64_VARIANT_ORIGINAL),
            0);
  // 2 bytes of "Ed", 8 of key ID and 32 of key make 42.
  EXPECT_EQ(raw_len, 42u);
  EXPECT_EQ(raw[0], 'E');
  EXPECT_EQ(raw[1], 'd');
}

}  // namespace
