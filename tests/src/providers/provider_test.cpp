/*
 * Checks how provider ids and model ids are validated, and how outbound turns a provider, a key, a
 * JSON body and a list of betas into a request or an error text. Nothing is sent: the tests
 * compare the URL, headers, body and label that were built. One table covers requests that
 * succeed, another those that are refused, and the last test replaces the table of base addresses.
 * The tests share no state.
 */
#include "providers/provider.hpp"

#include <gtest/gtest.h>

namespace app_lib::providers {
namespace {

// A want of -1 marks text that must be refused, which relies on the provider values not being
// negative. Matching is exact, so a capital letter or a space on either side is enough to fail.
TEST(Provider, ParseTakesExactlyTheFourIds) {
  for (auto [text, want] :
       std::vector<std::pair<std::string, int>>{{"anthropic", Provider::Anthropic},
                                                {"openai", Provider::OpenAI},
                                                {"gemini", Provider::Gemini},
                                                {"xai", Provider::Xai},
                                                {"Anthropic", -1},
                                                {" openai", -1},
                                                {"xai ", -1},
                                                {"", -1},
                                                {"grok", -1}}) {
    auto p = Provider::parse(text);
    if (want < 0) {
      ASSERT_FALSE(p) << text;
      EXPECT_EQ(p.error(), "Unknown AI provider");
    } else {
      // Stops the test here on failure, since the next lines dereference the result.
      ASSERT_TRUE(p) << text;
      EXPECT_EQ(p->value(), want);
      EXPECT_EQ(p->id(), text);
    }
  }
  // The keychain account is the id followed by "_api_key".
  EXPECT_EQ(Provider(Provider::Gemini).account(), "gemini_api_key");
}

TEST(Provider, ModelIds) {
  EXPECT_TRUE(is_model_id("claude-sonnet-5"));
  EXPECT_TRUE(is_model_id("gemini-2.5_flash"));
  // 100 characters is the longest id accepted; the next line goes one over.
  EXPECT_TRUE(is_model_id(std::string(100, 'a')));
  EXPECT_FALSE(is_model_id(std::string(101, 'a')));
  EXPECT_FALSE(is_model_id(""));
  // For Gemini the model becomes part of the URL path, where a slash, a space or a question mark
  // would change what the URL means.
  EXPECT_FALSE(is_model_id("models/gemini"));
  EXPECT_FALSE(is_model_id("gpt 5"));
  EXPECT_FALSE(is_model_id("gpt-5?x=1"));
  // Letters outside ASCII are refused as well.
  EXPECT_FALSE(is_model_id("gémini"));
}

// One request that must succeed: the first three fields are input, the rest is what outbound must
// make of them.
struct Case {
  Provider provider;
  json body;
  std::vector<std::string> betas;
  std::string url;
  net::Headers headers;
  std::string sent;  // the body as it goes out
  std::string label;
};

TEST(Outbound, BuildsEachProvidersRequest) {
  const std::string key = "sk-test-123";
  // "stream" ends up true for Anthropic, OpenAI and xAI whatever the caller put there, be it
  // false, "yes" or nothing. Gemini takes neither "model" nor "stream" in the body: the model
  // moves into the path, streaming is asked for by the URL, and just "contents" is left. Betas are
  // joined with a comma and duplicates are kept. Object keys come out sorted, so z and a are sent
  // as a and z.
  std::vector<Case> cases = {
      {Provider::Anthropic,
       {{"stream", false}, {"model", "claude-x"}, {"messages", json::array()}},
       {},
       "https://api.anthropic.com/v1/messages",
       {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}},
       R"({"messages":[],"model":"claude-x","stream":true})",
       "/v1/messages"},
      {Provider::Anthropic,
       {{"model", "claude-x"}},
       {"server-side-fallback-2026-07-01", "server-side-fallback-2026-07-01"},
       "https://api.anthropic.com/v1/messages",
       {{"x-api-key", key},
        {"anthropic-version", "2023-06-01"},
        {"anthropic-beta", "server-side-fallback-2026-07-01,server-side-fallback-2026-07-01"}},
       R"({"model":"claude-x","stream":true})",
       "/v1/messages"},
      {Provider::OpenAI,
       {{"model", "gpt-5"}, {"input", {{"z", 1}, {"a", 2}}}},
       {},
       "https://api.openai.com/v1/responses",
       {{"authorization", "Bearer " + key}},
       R"({"input":{"a":2,"z":1},"model":"gpt-5","stream":true})",
       "openai /v1/responses"},
      {Provider::Xai,
       {{"stream", "yes"}},
       {},
       "https://api.x.ai/v1/responses",
       {{"authorization", "Bearer " + key}},
       R"({"stream":true})",
       "xai /v1/responses"},
      {Provider::Gemini,
       {{"model", "gemini-2.5-flash"}, {"stream", true}, {"contents", json::array()}},
       {},
       "https://generativelanguage.googleapis.com/v1beta/models/"
       "gemini-2.5-flash:streamGenerateContent?alt=sse",
       {{"x-goog-api-key", key}},
       R"({"contents":[]})",
       "gemini /v1beta/models/gemini-2.5-flash:streamGenerateContent"},
  };
  for (const auto& c : cases) {
    auto out = outbound(c.provider, key, c.body, c.betas);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->url, c.url);
    EXPECT_EQ(out->headers, c.headers);
    EXPECT_EQ(out->body.dump(), c.sent);
    EXPECT_EQ(out->label, c.label);
    EXPECT_EQ(out->provider, c.provider);
    // The label names the provider and the path but must not contain the key, which belongs in the
    // headers.
    EXPECT_EQ(out->label.find(key), std::string::npos);
  }
}

// Each row expects one error text, even where the input breaks more than one rule.
TEST(Outbound, RefusesWithTheFirstFailingTest) {
  struct Refused {
    Provider provider;
    json body;
    std::vector<std::string> betas;
    std::string key;
    std::string error;
  };
  // Exactly at the length limit: refused in the table with one more character, accepted on its own
  // after the loop.
  const std::string model100(100, 'm');
  // The first row has both a body that is no object and an unknown beta, and the body is reported,
  // so it is tested first. In the row with three betas the first one passes and the error names
  // the second, not the third.
  std::vector<Refused> cases = {
      {Provider::Anthropic,
       json::array(),
       {"nope"},
       "k",
       "Claude request body must be a JSON object"},
      {Provider::Gemini, "text", {}, "k", "Claude request body must be a JSON object"},
      {Provider::OpenAI,
       json::object(),
       {"server-side-fallback-2026-07-01"},
       "k",
       "Only a Claude request may carry an anthropic-beta"},
      {Provider::Gemini,
       {{"model", "m"}},
       {"x"},
       "k",
       "Only a Claude request may carry an anthropic-beta"},
      {Provider::Anthropic,
       json::object(),
       {"server-side-fallback-2026-07-01", "files-api", "b"},
       "k",
       "Unsupported anthropic beta: files-api"},
      {Provider::Gemini, json::object(), {}, "k", "That is not a model id"},
      {Provider::Gemini, {{"model", 5}}, {}, "k", "That is not a model id"},
      {Provider::Gemini, {{"model", ""}}, {}, "k", "That is not a model id"},
      {Provider::Gemini, {{"model", "models/gemini-pro"}}, {}, "k", "That is not a model id"},
      {Provider::Gemini, {{"model", model100 + "m"}}, {}, "k", "That is not a model id"},
      {Provider::Gemini, {{"model", "x@evil.example"}}, {}, "k", "That is not a model id"},
      {Provider::Anthropic,
       json::object(),
       {},
       "sk-1\r\nx-other: 1",
       "That key has a line break or another control character in it"},
      {Provider::Xai,
       json::object(),
       {},
       "sk\t1",
       "That key has a line break or another control character in it"},
  };
  for (const auto& c : cases) {
    auto out = outbound(c.provider, c.key, c.body, c.betas);
    // Must hold before the error is read, as a result that holds a request has none.
    ASSERT_FALSE(out) << c.body.dump();
    EXPECT_EQ(out.error(), c.error) << c.body.dump();
  }
  auto longest = outbound(Provider::Gemini, "k", {{"model", model100}}, {});
  ASSERT_TRUE(longest);
  EXPECT_NE(longest->url.find(model100 + ":streamGenerateContent"), std::string::npos);
}

TEST(Outbound, GoesToTheTableItIsGiven) {
  // The entries follow the provider order anthropic, openai, gemini, xai, so Gemini takes the
  // third one, with port 9003. Scheme and port come from the table; path and query are appended
  // unchanged.
  Endpoints local({"http://127.0.0.1:9001", "http://127.0.0.1:9002", "https://127.0.0.1:9003",
                   "http://127.0.0.1:9004"});
  auto out = outbound(Provider::Gemini, "k", {{"model", "g-1"}}, {}, local);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->url, "https://127.0.0.1:9003/v1beta/models/g-1:streamGenerateContent?alt=sse");
  // The host is given without scheme and port.
  EXPECT_EQ(local.host(Provider::Gemini), "127.0.0.1");
  EXPECT_EQ(Endpoints::fixed().host(Provider::Xai), "api.x.ai");
}

}  // namespace
}  // namespace app_lib::providers
