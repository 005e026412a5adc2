/*
 * Checks that the bounded parser accepts JSON nested up to 128 levels and returns a discarded
 * value for anything deeper or malformed. Small builders generate the deep and wide texts, and one
 * table of cases runs them through the parser.
 */
#include "shell/bounded_json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(std::size_t levels, char open = '[', char close = ']') {
  return std::string(levels, open) + std::string(levels, close);
}

// Wraps the number 1 in the given number of objects: 2 gives {"a":{"a":1}}.
std::string nested_objects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
  text += "1";
  text += std::string(levels, '}');
  return text;
}

std::string siblings(std::size_t count) {
  std::string text = "[[]";
  // Starts at 1 because the first pair is already written: 3 gives [[],[],[]], two levels deep
  // whatever the count.
  for (std::size_t i = 1; i < count; ++i) text += ",[]";
  return text + "]";
}

TEST(BoundedJson, ParsesUpToTheLimitAndRefusesDeeperText) {
  // The cases below spell out 128 and 129, so they only sit on the boundary while the constant has
  // this value.
  ASSERT_EQ(shell::kMaxJsonDepth, 128u);
  struct Case {
    const char* name;
    std::string text;
    bool parses;
  };
  const Case cases[] = {
      {"flat", R"({"id": 7, "list": [1, 2]})", true},
      {"arrays at the limit", nested(128), true},
      {"arrays past the limit", nested(129), false},
      {"objects at the limit", nested_objects(128), true},
      {"objects past the limit", nested_objects(129), false},
      {"mixed past the limit", "[" + nested_objects(128) + "]", false},
      {"a sibling that goes deeper", "[" + nested(1) + "," + nested(128) + "]", false},
      {"many siblings at one level", siblings(10000), true},
      {"the answer that crashed", nested(60000), false},
      {"brackets inside a string", "[\"" + std::string(500, '[') + "\"]", true},
      {"an escaped quote keeps the string open",
       R"(["\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)" + std::string(200, '{') + R"("])", true},
      {"an escaped backslash ends before the quote", R"(["\\", )" + nested(129) + "]", false},
      {"malformed", "[1, 2", false},
  };
  for (const auto& c : cases) {
    auto parsed = shell::parse_bounded(c.text);
    EXPECT_EQ(!parsed.is_discarded(), c.parses) << c.name;
  }
}

}  // namespace
