/*
 * Holds what is particular to each provider: its name, its keychain account, its server and the
 * shape of a streaming request to it. Text from outside becomes a Provider through parse, and
 * outbound then combines provider, key and JSON body into a request that is returned, not sent.
 * The address is built from the endpoint table, and its host is compared with that table again
 * before the request is handed out.
 */
#include "providers/provider.hpp"

#include <utility>

#include "shell/url.hpp"

namespace app_lib::providers {
namespace {

// Indexed by id_, so the order has to match the provider values. These words also form the
// keychain account names and the keys in ai.json; changing one would leave stored keys and pins
// unfound.
constexpr std::array<std::string_view, 4> kIds = {"anthropic", "openai", "gemini", "xai"};

// Slash, question mark, hash and percent are left out, so a model id placed in a URL path cannot
// add a segment, a query or an escape.
bool is_model_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

std::string host_of(const std::string& url) {
  auto parsed = shell::Url::parse(url);
  // An address that does not parse gives an empty host.
  return parsed ? parsed->host : std::string();
}

}  // namespace

shell::Result<Provider> Provider::parse(std::string_view text) {
  // The match is exact: "openai" is found, "OpenAI" is refused.
  for (Provider p : kProviders)
    if (p.id() == text) return p;
  return shell::Result<Provider>::failure(kUnknownProvider);
}

std::string_view Provider::id() const { return kIds[id_]; }

std::string Provider::account() const { return std::string(id()) + "_api_key"; }

bool is_model_id(std::string_view text) {
  // The length is in bytes: 100 is accepted, 101 is not.
  if (text.empty() || text.size() > 100) return false;
  for (char c : text)
    if (!is_model_char(c)) return false;
  return true;
}

bool is_header_safe(std::string_view key) {
  // As plain char may be signed, bytes from 0x80 up could turn negative and fall below 0x20;
  // unsigned, they pass. An empty key passes too, so callers that care test for that themselves.
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

const Endpoints& Endpoints::fixed() {
  static const Endpoints table({"https://api.anthropic.com", "https://api.openai.com",
                                "https://generativelanguage.googleapis.com", "https://api.x.ai"});
  return table;
}

Endpoints::Endpoints(std::array<std::string, 4> bases, std::optional<std::string> roots)
    : bases_(std::move(bases)), roots_(std::move(roots)) {
  for (std::size_t i = 0; i < bases_.size(); ++i) hosts_[i] = host_of(bases_[i]);
}

shell::Result<net::Client> Endpoints::client(std::chrono::milliseconds total) const {
  auto builder = net::client_builder().timeout(total);
  if (roots_) builder.test_roots(*roots_);
  return builder.build();
}

shell::Result<Outbound> outbound(Provider provider, const std::string& key, json body,
                                 const std::vector<std::string>& betas,
                                 const Endpoints& endpoints) {
  using R = shell::Result<Outbound>;
  if (!body.is_object()) return R::failure("Claude request body must be a JSON object");
  if (provider != Provider::Anthropic && !betas.empty())
    return R::failure("Only a Claude request may carry an anthropic-beta");

  Outbound out;
  out.provider = provider;
  out.secret = key;
  const std::string& base = endpoints.base(provider);
  switch (provider.value()) {
    case Provider::Anthropic: {
      for (const auto& beta : betas)
        if (beta != kPermittedBeta) return R::failure("Unsupported anthropic beta: " + beta);
      // Overwrites whatever the caller put there, so the request is a streaming one in any case.
      body["stream"] = true;
      out.headers = {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}};
      if (!betas.empty()) {
        std::string joined;
        for (const auto& beta : betas) joined += (joined.empty() ? "" : ",") + beta;
        out.headers.emplace_back("anthropic-beta", std::move(joined));
      }
      out.url = base + "/v1/messages";
      out.label = "/v1/messages";
      break;
    }
    case Provider::OpenAI:
    case Provider::Xai:
      body["stream"] = true;
      out.headers = {{"authorization", "Bearer " + key}};
      out.url = base + "/v1/responses";
      out.label = std::string(provider.id()) + " /v1/responses";
      break;
    case Provider::Gemini: {
      auto found = body.find("model");
      if (found == body.end() || !found->is_string() ||
          !is_model_id(found->get_ref<const std::string&>()))
        return R::failure(kNotAModelId);
      // Copied out before the erase, which removes the element that found points to. Gemini takes
      // the model in the path: "abc" gives /v1beta/models/abc:streamGenerateContent.
      std::string model = found->get<std::string>();
      body.erase(found);
      // Gemini streams because of the method named in the path, so the field that the other
      // providers need is taken out.
      body.erase("stream");
      std::string path = "/v1beta/models/" + model + ":streamGenerateContent";
      out.url = base + path + "?alt=sse";
      out.label = "gemini " + path;
      out.headers = {{"x-goog-api-key", key}};
      break;
    }
  }
  // The model id is the only part of a URL that comes from outside; this keeps any mistake in
  // checking it from sending the key to another host.
  auto parsed = shell::Url::parse(out.url);
  if (!parsed || parsed->host != endpoints.host(provider)) return R::failure(kNotAModelId);
  if (!is_header_safe(key)) return R::failure(kKeyNotUsable);
  out.body = std::move(body);
  return out;
}

}  // namespace app_lib::providers
