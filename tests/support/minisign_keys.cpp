/*
 * Builds minisign key and signature files in memory with libsodium. A fresh key pair and a random
 * id come from generate, which also initialises the library, so it runs before anything is signed.
 * Both output methods pack a two-byte tag, the id and the key or signature into one base64 line
 * under a comment line, then encode the whole text in base64 again, so a reader has to decode
 * twice.
 */
#include "minisign_keys.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace lumora::testing {

std::string base64(std::span<const std::uint8_t> data) {
  // The length from libsodium includes a NUL: 3 bytes of input give 5 here, and 4 characters
  // remain after the resize.
  std::string out(sodium_base64_encoded_len(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data.data(), data.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string base64(const std::string& text) {
  return base64(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size()));
}

MinisignKey MinisignKey::generate() {
  // A repeated call returns 1, not an error, so every key can initialise the library again.
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  MinisignKey k;
  crypto_sign_keypair(k.public_key.data(), k.secret_key.data());
  randombytes_buf(k.id.data(), k.id.size());
  return k;
}

std::string MinisignKey::public_base64() const {
  // The packed line is 2 + 8 + 32 = 42 bytes.
  std::vector<std::uint8_t> line = {'E', 'd'};
  line.insert(line.end(), id.begin(), id.end());
  line.insert(line.end(), public_key.begin(), public_key.end());
  return base64("untrusted comment: minisign public key for a test\n" + base64(line) + "\n");
}

std::string MinisignKey::sign_base64(std::span<const std::uint8_t> data,
                                     const std::string& trusted_comment, bool prehashed) const {
  std::array<std::uint8_t, 64> sig{};
  // The tag below has to match this choice: 'ED' for a signature over the 64-byte BLAKE2b hash,
  // 'Ed' for one over the data itself.
  if (prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    crypto_sign_detached(sig.data(), nullptr, hash.data(), hash.size(), secret_key.data());
  } else {
    crypto_sign_detached(sig.data(), nullptr, data.data(), data.size(), secret_key.data());
  }
  std::vector<std::uint8_t> line = {'E', std::uint8_t(prehashed ? 'D' : 'd')};
  line.insert(line.end(), id.begin(), id.end());
  line.insert(line.end(), sig.begin(), sig.end());
  // The second signature covers the first one followed by the trusted comment without its label,
  // so changing either breaks it.
  std::vector<std::uint8_t> global_message(sig.begin(), sig.end());
  global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
  std::array<std::uint8_t, 64> global{};
  crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(),
                       secret_key.data());
  return base64("untrusted comment: signature from minisign secret key\n" + base64(line) + "\n" +
                "trusted comment: " + trusted_comment + "\n" + base64(global) + "\n");
}

}  // namespace lumora::testing
