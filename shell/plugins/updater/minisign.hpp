#pragma once
// Minisign public keys and signatures, verified with libsodium's Ed25519.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "shell/result.hpp"

namespace shell::plugins::updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};

  /// Reads the text of a minisign public-key file (an untrusted-comment line, then the key).
  static Result<PublicKey> parse(const std::string& file_text);
  /// Reads the configured form: that file's text in base64.
  static Result<PublicKey> from_base64(const std::string& base64_text);
};

struct Signature {
  bool prehashed = false;  // "ED": the signed message is the file's BLAKE2b-512 hash
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};  // over the signature and the trusted comment

  /// Reads the text of a minisign signature file.
  static Result<Signature> parse(const std::string& file_text);
  /// Reads the form an update manifest carries: that file's text in base64.
  static Result<Signature> from_base64(const std::string& base64_text);

  /// A field of the trusted comment, whose fields are "name:value" separated by tabs, as in
  /// "timestamp:1735000000\tfile:Lumora.tar.gz\tversion:1.2.0".
  std::optional<std::string> trusted_field(const std::string& name) const;
};

/// Checks that the signature was made with this key and that its trusted comment is genuine.
Status verify_trusted_comment(const PublicKey& key, const Signature& signature);

/// Checks the trusted comment, then that the signature covers exactly these bytes.
Status verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);

}  // namespace shell::plugins::updater
