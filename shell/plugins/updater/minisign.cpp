/*
 * Decodes minisign public keys and signatures and checks them with libsodium. The configured and
 * manifest forms carry base64 twice: from_base64 undoes the outer layer to get the file's text,
 * and parse splits that text into lines and decodes the base64 on the lines that hold binary data.
 * The parsed key and signature then go to verify, which checks the trusted comment before the
 * data; verify_trusted_comment can also run alone, before there is any data. The only shared state
 * is libsodium's one-time set-up, which the decoding and checking functions trigger themselves.
 */
#include "minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace shell::plugins::updater {
namespace {

// sodium_init answers 1 when the library was already set up, so only a negative result is a
// failure. A throw leaves the once_flag unset, and the next call tries again.
void sodium_ready() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  });
}

std::optional<std::vector<std::uint8_t>> base64(const std::string& text) {
  sodium_ready();
  // Four characters carry three bytes, and the extra 3 leaves room for an incomplete last group: a
  // 56-character key line gets 45 bytes, of which n reports 42 used.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t n = 0;
  // With no end pointer given, libsodium fails on text it cannot consume to the end, so trailing
  // junk is refused. Blanks and line breaks are skipped.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &n, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(n);
  return out;
}

// Blank lines in the middle are kept, since the parsers find their data by line position. A final
// newline adds no extra line: "a\r\nb\n" gives "a" and "b", and empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

constexpr const char* kUntrusted = "untrusted comment: ";
constexpr const char* kTrusted = "trusted comment: ";

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

Result<PublicKey> PublicKey::parse(const std::string& file_text) {
  auto fail = [](const std::string& why) {
    return Result<PublicKey>::failure("the updater's public key could not be decoded: " + why);
  };
  auto lines = lines_of(file_text);
  if (lines.size() < 2 || !starts_with(lines[0], kUntrusted))
    return fail("it does not start with an untrusted comment");
  auto raw = base64(lines[1]);
  // 42 bytes are 2 of algorithm tag, 8 of key id and 32 of key; the copies below rely on this
  // exact size.
  if (!raw || raw->size() != 42) return fail("the key line is not a minisign key");
  if ((*raw)[0] != 'E' || (*raw)[1] != 'd') return fail("the key is not an Ed25519 key");
  PublicKey k;
  std::memcpy(k.key_id.data(), raw->data() + 2, 8);
  std::memcpy(k.key.data(), raw->data() + 10, 32);
  return k;
}

Result<PublicKey> PublicKey::from_base64(const std::string& base64_text) {
  auto text = base64(base64_text);
  if (!text) return Result<PublicKey>::failure("the updater's public key is not valid base64");
  return parse(std::string(text->begin(), text->end()));
}

Result<Signature> Signature::parse(const std::string& file_text) {
  auto fail = [](const std::string& why) {
    return Result<Signature>::failure("the update's signature could not be decoded: " + why);
  };
  auto lines = lines_of(file_text);
  if (lines.size() < 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted))
    return fail("it is not a minisign signature file");
  auto raw = base64(lines[1]);
  // 74 bytes are 2 of algorithm tag, 8 of key id and 64 of signature.
  if (!raw || raw->size() != 74) return fail("the signature line is malformed");
  Signature s;
  // The case of the second letter decides what verify feeds to Ed25519: the hash of the data for
  // "ED", the data itself for "Ed".
  if ((*raw)[0] == 'E' && (*raw)[1] == 'D')
    s.prehashed = true;
  else if ((*raw)[0] == 'E' && (*raw)[1] == 'd')
    s.prehashed = false;
  else
    return fail("its signature algorithm is not supported by this implementation");
  std::memcpy(s.key_id.data(), raw->data() + 2, 8);
  std::memcpy(s.signature.data(), raw->data() + 10, 64);
  // The prefix is not part of the signed message, so it must be cut off here or the global
  // signature would not match.
  s.trusted_comment = lines[2].substr(std::strlen(kTrusted));
  auto global = base64(lines[3]);
  if (!global || global->size() != 64) return fail("the trusted comment's signature is malformed");
  std::memcpy(s.global_signature.data(), global->data(), 64);
  return s;
}

Result<Signature> Signature::from_base64(const std::string& base64_text) {
  auto text = base64(base64_text);
  if (!text) return Result<Signature>::failure("the update's signature is not valid base64");
  return parse(std::string(text->begin(), text->end()));
}

// Compares whole fields from their start, so a name inside another field's value does not match.
// The first of several equal names wins, and "version:" gives an empty string, not nullopt.
std::optional<std::string> Signature::trusted_field(const std::string& name) const {
  std::size_t start = 0;
  const std::string prefix = name + ":";
  for (;;) {
    auto tab = trusted_comment.find('\t', start);
    std::string field = trusted_comment.substr(start, tab == std::string::npos ? tab : tab - start);
    if (starts_with(field, prefix.c_str())) return field.substr(prefix.size());
    if (tab == std::string::npos) return std::nullopt;
    start = tab + 1;
  }
}

Status verify_trusted_comment(const PublicKey& key, const Signature& sig) {
  sodium_ready();
  // The id only tells which key was meant and gives a clearer error; the proof is the Ed25519
  // check below.
  if (key.key_id != sig.key_id)
    return Status::failure(
        "the update's signature was created with a different key than the updater's public key");
  // The global signature covers the 64 signature bytes followed by the comment's text, which ties
  // the comment to this one signature.
  std::vector<std::uint8_t> message(sig.signature.begin(), sig.signature.end());
  message.insert(message.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), message.data(), message.size(),
                                  key.key.data()) != 0)
    return Status::failure("the update's signature has a trusted comment that does not verify");
  return {};
}

Status verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> data) {
  if (auto s = verify_trusted_comment(key, sig); !s) return s;
  int result;
  if (sig.prehashed) {
    // The full 64 bytes are needed: BLAKE2b mixes the output length into the hash, so a shorter
    // one would be a different value, not a prefix.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    result =
        crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    result =
        crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(), key.key.data());
  }
  if (result != 0)
    return Status::failure("the update archive's signature does not match its contents");
  return {};
}

}  // namespace shell::plugins::updater
