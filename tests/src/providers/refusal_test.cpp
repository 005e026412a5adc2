/*
 * Feeds error bodies, as the providers phrase them, to refusal and check_detail along with the
 * HTTP status, and compares the message, code, status and short detail that come out. Both
 * functions get the same raw input and must agree on what it means. The detail is "billing" or
 * "rejected" where the body or status shows that, and otherwise "status:" with the number. Fields
 * that are absent, empty or of the wrong type fall back to a generic message or to no code.
 */
#include "providers/refusal.hpp"

#include <gtest/gtest.h>

namespace app_lib::providers {
namespace {

// One provider answer with its expected reading. The status is what came over HTTP and want_status
// is what gets reported; they differ when a 400 or 403 turns out to mean a rejected key, which is
// reported as 401.
struct Case {
  const char* name;
  Provider provider;
  std::uint16_t status;
  std::string body;
  std::string message;
  // Empty when the body yields no code, as with an HTML page.
  std::optional<std::string> code;
  std::uint16_t want_status;
  std::string detail;
};

TEST(Refusal, ReadsEachProvidersShape) {
  // The code comes from a different place for each provider: error.type for Anthropic, error.code
  // and then error.type for OpenAI, a reason within the details and then error.status for Gemini,
  // and the top-level code for xAI. Words about billing or credit count at any depth and in any
  // case for the Anthropic rows, and replace the code with "billing". The Gemini and OpenAI 429
  // rows that merely mention billing in their message remain rate limits.
  std::vector<Case> cases = {
      {"anthropic rejected key", Provider::Anthropic, 401,
       R"({"type":"error","error":{"type":"authentication_error","message":"invalid key"}})",
       "invalid key", "authentication_error", 401, "rejected"},
      {"anthropic 400 naming the header", Provider::Anthropic, 400,
       R"({"error":{"type":"invalid_request_error","message":"Invalid X-API-Key"}})",
       "Invalid X-API-Key", "invalid_request_error", 401, "rejected"},
      {"openai out of quota", Provider::OpenAI, 429,
       R"({"error":{"message":"You exceeded it.","type":"insufficient_quota","code":"insufficient_quota"}})",
       "You exceeded it.", "billing", 429, "billing"},
      {"openai code before type", Provider::OpenAI, 404,
       R"({"error":{"message":"No model","type":"invalid_request_error","code":"model_not_found"}})",
       "No model", "model_not_found", 404, "status:404"},
      {"openai empty code falls back to type", Provider::OpenAI, 429,
       R"({"error":{"message":"Slow down","type":"rate_limit","code":""}})", "Slow down",
       "rate_limit", 429, "status:429"},
      {"gemini reason from the details", Provider::Gemini, 400,
       R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT",)"
       R"("details":[{"@type":"x"},{"reason":"API_KEY_INVALID","domain":"googleapis.com"}]}})",
       "API key not valid. Please pass a valid API key.", "API_KEY_INVALID", 401, "rejected"},
      {"gemini without details", Provider::Gemini, 429,
       R"({"error":{"code":429,"message":"Quota","status":"RESOURCE_EXHAUSTED"}})", "Quota",
       "RESOURCE_EXHAUSTED", 429, "status:429"},
      {"xai plain string error", Provider::Xai, 400,
       R"({"code":"Client specified an invalid argument","error":"Incorrect request"})",
       "Incorrect request", "Client specified an invalid argument", 400, "status:400"},
      {"xai top-level code without error", Provider::Xai, 500, R"({"code":"internal"})",
       "AI provider error (500)", "internal", 500, "status:500"},
      {"not json", Provider::OpenAI, 502, "<html>Bad gateway</html>", "AI provider error (502)",
       std::nullopt, 502, "status:502"},
      {"html page naming an invalid key", Provider::Xai, 403,
       "<html><body>Your INVALID API Key was refused</body></html>", "AI provider error (401)",
       std::nullopt, 401, "rejected"},
      {"rejected-key words only count for 400 and 403", Provider::OpenAI, 500,
       R"({"error":{"message":"incorrect api key"}})", "incorrect api key", std::nullopt, 500,
       "status:500"},
      {"a gemini rate limit that mentions billing", Provider::Gemini, 429,
       R"({"error":{"code":429,"message":"You exceeded your current quota, please check your plan and billing details.","status":"RESOURCE_EXHAUSTED",)"
       R"("details":[{"@type":"type.googleapis.com/google.rpc.QuotaFailure","violations":[{"quotaId":"GenerateRequestsPerMinutePerProjectPerModel-FreeTier"}]}]}})",
       "You exceeded your current quota, please check your plan and billing details.",
       "RESOURCE_EXHAUSTED", 429, "status:429"},
      {"an openai rate limit that points to billing", Provider::OpenAI, 429,
       R"({"error":{"message":"Rate limit reached. Visit your billing page to raise it.","code":"rate_limit_exceeded"}})",
       "Rate limit reached. Visit your billing page to raise it.", "rate_limit_exceeded", 429,
       "status:429"},
      {"billing anywhere wins", Provider::Anthropic, 400,
       R"({"error":{"type":"invalid_request_error","message":"see billing page"}})",
       "see billing page", "billing", 400, "billing"},
      {"credit words in a nested field", Provider::Anthropic, 400,
       R"({"error":{"type":"invalid_request_error","message":"x","extra":{"note":"Your Credit Balance is too low"}}})",
       "x", "billing", 400, "billing"},
      {"empty message is absent", Provider::Anthropic, 529,
       R"({"error":{"type":"overloaded_error","message":""}})", "AI provider error (529)",
       "overloaded_error", 529, "status:529"},
      {"wrong types are absent", Provider::Gemini, 503,
       R"({"error":{"message":7,"status":["x"],"details":"no"}})", "AI provider error (503)",
       std::nullopt, 503, "status:503"},
      {"empty body", Provider::Anthropic, 500, "", "AI provider error (500)", std::nullopt, 500,
       "status:500"},
  };
  for (const auto& c : cases) {
    auto r = refusal(c.provider, c.status, c.body);
    // The generic message is built from the corrected status: the 403 page about an invalid key
    // gives "AI provider error (401)".
    EXPECT_EQ(r.message, c.message) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.status, c.want_status) << c.name;
    // Works from the received status, not the corrected one, and must still arrive at "rejected"
    // for those 400 and 403 rows.
    EXPECT_EQ(check_detail(c.provider, c.status, c.body), c.detail) << c.name;
  }
}

TEST(Refusal, CutsTheMessageAt500Characters) {
  // Wraps a message in the smallest body that has one, with no code or type.
  auto body = [](const std::string& m) { return json{{"error", {{"message", m}}}}.dump(); };
  EXPECT_EQ(refusal(Provider::OpenAI, 400, body(std::string(600, 'x'))).message,
            std::string(500, 'x'));
  // A message of exactly 500 characters passes unchanged, and the cut above adds no ellipsis.
  EXPECT_EQ(refusal(Provider::OpenAI, 400, body(std::string(500, 'y'))).message,
            std::string(500, 'y'));
  // Characters, not bytes: a cut never splits one.
  std::string accents;
  // Each é takes two bytes in UTF-8, so 501 of them make 1002 bytes. Keeping 500 characters leaves
  // 1000 bytes, whereas a limit counted in bytes would leave just 250 characters.
  for (int i = 0; i < 501; ++i) accents += "é";
  EXPECT_EQ(refusal(Provider::OpenAI, 400, body(accents)).message, accents.substr(0, 1000));
}

}  // namespace
}  // namespace app_lib::providers
