#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "invoke.hpp"
#include "result.hpp"

namespace shell {

/// A table of Brotli-compressed files keyed by their path ("/index.html").
class AssetTable {
 public:
  struct Entry {
    std::string_view path;
    std::span<const std::uint8_t> compressed;
  };

  virtual ~AssetTable() = default;
  /// The compressed bytes stored under an exact key, if any.
  virtual std::optional<std::span<const std::uint8_t>> find(std::string_view key) const = 0;
  /// Every (path, compressed bytes) pair.
  virtual std::vector<Entry> iter() const = 0;
  /// The injected-script hashes with the page's own inline hashes, in the policy's hash form.
  virtual std::vector<std::string> csp_hashes(std::string_view key) const = 0;

  /// The decompressed file, or nothing when the key is missing or its bytes do not decompress.
  std::optional<Bytes> get(std::string_view key) const;
};

/// Brotli-decompresses through 4096-byte buffers; nothing on corrupt or truncated input.
std::optional<Bytes> brotli_decompress(std::span<const std::uint8_t> compressed);

/// Decodes %XX escapes; a malformed escape is kept as written.
std::string percent_decode(std::string_view text);

/// The content type for a file: by extension, else by looking at its first bytes.
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> body);

/// The policy with the hashes added to its script-src directive.
std::string policy_with_hashes(std::string_view policy, const std::vector<std::string>& hashes);

struct ServedAsset {
  std::string key;  // the table key actually served
  Bytes body;
  std::string content_type;
  std::optional<std::string> policy;  // the Content-Security-Policy header, for HTML files
  bool fallback = false;
};

/// Answers one request path of the app's own scheme from the table, with the fallbacks to
/// index.html; fails only when even index.html is missing.
Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path,
                                std::string_view policy);

}  // namespace shell
