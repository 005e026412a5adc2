/*
 * Checks that a secret is replaced by [hidden] wherever it appears in text from a server, first in
 * plain strings and then in parsed JSON, where names are masked as well as values.
 */
#include "net/mask.hpp"

#include <gtest/gtest.h>

namespace {

using app_lib::net::mask::json_in_place;
using app_lib::net::mask::text;

TEST(Mask, EveryFormOfTheSecretInAServersTextIsHidden) {
  struct Case {
    const char* text;
    const char* secret;
    const char* want;
  };
  // An empty secret must match nothing, since it could otherwise be found at every position.
  const Case cases[] = {
      {"bad key sk-1/2 given", "sk-1/2", "bad key [hidden] given"},
      {"?key=sk-1%2F2&key=sk-1%2f2", "sk-1/2", "?key=[hidden]&key=[hidden]"},
      {"sk-1sk-1", "sk-1", "[hidden][hidden]"},
      {"nothing to hide", "sk-1", "nothing to hide"},
      {"no secret was sent", "", "no secret was sent"},
      // The stand-in itself is not taken apart by a secret it happens to contain.
      {"hid it", "hid", "[hidden] it"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.text, c.secret), c.want) << c.text;
}

TEST(Mask, StringsAndNamesAtEveryDepthOfAnAnswer) {
  auto value = nlohmann::json::parse(R"({"tok":{"list":["a tok",1,null],"n":"x"}})");
  json_in_place(value, "tok");
  EXPECT_EQ(value, nlohmann::json::parse(R"({"[hidden]":{"list":["a [hidden]",1,null],"n":"x"}})"));
}

}  // namespace
