/*
 * Boils a failed provider answer down to one message, an optional code and a status. refusal()
 * first reads the fields of the given provider's JSON shape, then searches the lowercased raw body
 * for known phrases, which can turn the status into 401 or the code into "billing". A body that
 * does not parse skips only the first step, so the phrases and the fallback message still apply.
 * check_detail() builds on that result and reduces it to a single word.
 */
#include "providers/refusal.hpp"

#include <array>

#include "shell/bounded_json.hpp"
#include "text.hpp"

namespace app_lib::providers {
namespace {

// Entries here and in the next table must be lowercase, because they are searched for in
// lowercased text.
constexpr std::array<std::string_view, 5> kRejectedKey = {"api_key_invalid", "incorrect api key",
                                                          "invalid api key", "invalid x-api-key",
                                                          "api key not valid"};

constexpr std::array<std::string_view, 7> kOutOfCredit = {"insufficient_quota",
                                                          "credit balance",
                                                          "doesn't have any credits",
                                                          "does not have any credits",
                                                          "billing",
                                                          "exceeded your current quota",
                                                          "spending limit"};

// A field counts only as a string that is not empty.
std::optional<std::string> text_field(const json* object, const char* key) {
  // A null object is accepted, so callers can pass on an error field that was not found.
  if (!object || !object->is_object()) return std::nullopt;
  auto it = object->find(key);
  if (it == object->end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return std::nullopt;
  return it->get<std::string>();
}

template <std::size_t N>
bool contains_any(const std::string& text, const std::array<std::string_view, N>& parts) {
  for (auto part : parts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// Steps over one lead byte and then its continuation bytes (10xxxxxx), so the cut never splits a
// character: the first two characters of "aéb" are three bytes.
std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

Refusal refusal(Provider provider, std::uint16_t status, std::string_view body) {
  Refusal out;
  out.status = status;
  std::optional<std::string> message;
  json parsed = shell::parse_bounded(body);
  if (!parsed.is_discarded()) {
    const json* error = nullptr;
    if (parsed.is_object())
      if (auto it = parsed.find("error"); it != parsed.end()) error = &*it;
    switch (provider.value()) {
      case Provider::Anthropic:
        message = text_field(error, "message");
        out.code = text_field(error, "type");
        break;
      case Provider::OpenAI:
        message = text_field(error, "message");
        out.code = text_field(error, "code");
        if (!out.code) out.code = text_field(error, "type");
        break;
      case Provider::Gemini: {
        message = text_field(error, "message");
        // The first detail with a usable reason wins. When none has one, the assignment leaves the
        // code empty and the status field is used instead.
        if (error && error->is_object())
          if (auto details = error->find("details"); details != error->end() && details->is_array())
            for (const auto& detail : *details)
              if ((out.code = text_field(&detail, "reason"))) break;
        if (!out.code) out.code = text_field(error, "status");
        break;
      }
      case Provider::Xai:
        message = text_field(error, "message");
        // The error may also be a plain string here, in which case the code can only come from the
        // top level of the body.
        if (!message && error && error->is_string() &&
            !error->get_ref<const std::string&>().empty())
          message = error->get<std::string>();
        out.code = text_field(error, "code");
        if (!out.code) out.code = text_field(&parsed, "code");
        break;
    }
  }
  // The raw body, so wording in nested fields, HTML pages and non-JSON bodies counts too.
  std::string lower = text::ascii_lower(body);
  // The credit test below still reads the status passed in, while the fallback message shows the
  // changed one: a 400 with "API key not valid" outside a message field reads "AI provider error
  // (401)".
  if ((status == 400 || status == 403) && contains_any(lower, kRejectedKey)) out.status = 401;
  // A rate limit's body often points to quota and billing pages; only its code can say that the
  // credit ran out.
  bool out_of_credit = status == 429
                           ? out.code && contains_any(text::ascii_lower(*out.code), kOutOfCredit)
                           : contains_any(lower, kOutOfCredit);
  if (out_of_credit) out.code = "billing";
  if (!message) message = "AI provider error (" + std::to_string(out.status) + ")";
  out.message = std::string(first_chars(*message, 500));
  return out;
}

// Billing is tested first, so a 403 whose body mentions a credit balance gives "billing" and not
// "rejected". A 500 without such wording gives "status:500".
std::string check_detail(Provider provider, std::uint16_t status, std::string_view body) {
  Refusal r = refusal(provider, status, body);
  if (r.code == "billing") return "billing";
  if (r.status == 401 || r.status == 403) return "rejected";
  return "status:" + std::to_string(r.status);
}

}  // namespace app_lib::providers
