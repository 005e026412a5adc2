#pragma once
// The four AI providers and the one place where a streaming request to them is made: its URL,
// its headers and its body. The page chooses the provider and the body, never a host, a path or
// a header.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net.hpp"
#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace app_lib::providers {

using shell::json;

class Provider {
 public:
  enum Id : std::uint8_t { Anthropic, OpenAI, Gemini, Xai };

  constexpr Provider(Id id) : id_(id) {}

  /// The provider whose id is exactly the text, or "Unknown AI provider".
  static shell::Result<Provider> parse(std::string_view text);

  constexpr Id value() const { return id_; }
  constexpr std::size_t index() const { return id_; }
  /// "anthropic", "openai", "gemini" or "xai".
  std::string_view id() const;
  /// The keychain account that holds its key.
  std::string account() const;

  friend constexpr bool operator==(Provider a, Provider b) { return a.id_ == b.id_; }
  friend constexpr bool operator<(Provider a, Provider b) { return a.id_ < b.id_; }

 private:
  Id id_;
};

/// Every provider, in the order used wherever order matters.
inline constexpr std::array<Provider, 4> kProviders = {Provider::Anthropic, Provider::OpenAI,
                                                       Provider::Gemini, Provider::Xai};

inline constexpr const char* kUnknownProvider = "Unknown AI provider";
inline constexpr const char* kNotAModelId = "That is not a model id";
/// A key that would break the header it is sent in.
inline constexpr const char* kKeyNotUsable =
    "That key has a line break or another control character in it";

/// 1 to 100 ASCII letters, digits, ".", "-" and "_".
bool is_model_id(std::string_view text);

/// True when the key holds no control character, so it can go into a header as it is.
bool is_header_safe(std::string_view key);

/// The API server of each provider. The app always uses `fixed()`; tests build their own table
/// of local servers.
class Endpoints {
 public:
  /// The providers' public API servers.
  static const Endpoints& fixed();

  /// Base addresses ("https://host[:port]") in provider order, and the PEM roots a test's own
  /// TLS server needs in place of the built-in list.
  explicit Endpoints(std::array<std::string, 4> bases, std::optional<std::string> roots = {});

  const std::string& base(Provider p) const { return bases_[p.index()]; }
  const std::string& host(Provider p) const { return hosts_[p.index()]; }
  /// A client of the shared configuration with a total time-out.
  shell::Result<net::Client> client(std::chrono::milliseconds total) const;

 private:
  std::array<std::string, 4> bases_;
  std::array<std::string, 4> hosts_;
  std::optional<std::string> roots_;
};

/// The request a provider's streaming API expects.
struct Outbound {
  std::string url;
  /// The provider's own headers, in order.
  net::Headers headers;
  /// Sent compactly, object keys sorted at every level.
  nlohmann::json body;
  /// For log lines: a path, for three providers with the id in front; never a host or query.
  std::string label;
  Provider provider = Provider::Anthropic;
  /// The key the request carries, masked in everything relayed from the answer.
  std::string secret;
};

/// The one Anthropic beta a request may switch on.
inline constexpr std::string_view kPermittedBeta = "server-side-fallback-2026-07-01";

/// Turns a body from the page and the key into the provider's request, or a sentence saying
/// why not. No network access.
shell::Result<Outbound> outbound(Provider provider, const std::string& key, json body,
                                 const std::vector<std::string>& betas,
                                 const Endpoints& endpoints = Endpoints::fixed());

}  // namespace app_lib::providers
