#pragma once
// A throwaway minisign key pair made with libsodium, and signatures in minisign's file format.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace lumora::testing {

struct MinisignKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> public_key{};
  std::array<std::uint8_t, 64> secret_key{};

  static MinisignKey generate();
  /// The public-key file's text in base64, as the updater's configuration holds it.
  std::string public_base64() const;
  /// The signature file's text in base64, as an update manifest carries it.
  std::string sign_base64(std::span<const std::uint8_t> data, const std::string& trusted_comment,
                          bool prehashed = true) const;
};

std::string base64(std::span<const std::uint8_t> data);
std::string base64(const std::string& text);

}  // namespace lumora::testing
