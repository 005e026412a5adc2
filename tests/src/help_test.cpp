#include "help.hpp"

#include <fstream>

#include "support/app_fixture.hpp"

namespace lumora_test {
namespace {

using namespace app_lib::help;

const HelpDetails kDetails{"0.9.4", "Debian GNU/Linux 12"};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(HelpPrepare, MessageAndPlaceLimits) {
  struct Case {
    std::string message;
    std::string where;
    bool sent;
  } cases[] = {
      {"   ", "settings:help", false},
      {"", "settings:help", false},
      {repeat("é", 4000), "settings:help", true},
      {"  " + repeat("é", 4000) + "\n", "settings:help", true},
      {repeat("é", 4001), "settings:help", false},
      {repeat("a", 4001), "settings:help", false},
      {"Hello", "settings:help", true},
      {"Hello", "  settings:help  ", true},
      {"Hello", "Settings:help", false},
      {"Hello", "settings help", false},
      {"Hello", repeat("a", 80), true},
      {"Hello", repeat("a", 81), false},
      {"Hello", "", false},
      {"Hello", "a_b-c:9", true},
      {"Hello", "settings:héllo", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 12) + " / " + c.where);
    EXPECT_EQ(prepare({c.message, true, c.where}, kDetails).has_value(), c.sent);
  }
}

TEST(HelpPrepare, ExactBodies) {
  auto with = prepare({"  The sync is stuck \n", true, "settings:help"}, kDetails);
  ASSERT_TRUE(with);
  EXPECT_EQ(with->dump(),
            R"({"context":{"appVersion":"0.9.4","os":"Debian GNU/Linux 12","where":"settings:help"},"message":"The sync is stuck"})");
  auto without = prepare({"Hi", false, "settings:ai"}, kDetails);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->dump(), R"({"context":{"where":"unshared"},"message":"Hi"})");
  // Without details the place must still pass its check.
  EXPECT_FALSE(prepare({"Hi", false, "Bad Place"}, kDetails));
}

TEST(HelpResultFor, StatusTable) {
  struct Case {
    long status;
    std::string body;
    std::string json;
  } cases[] = {
      {200, R"({"sent":true})", R"({"ok":true})"},
      {200, R"({"sent":false})", R"({"ok":false,"code":"unavailable"})"},
      {200, "thanks!", R"({"ok":false,"code":"unavailable"})"},
      {200, R"({"sent":"yes"})", R"({"ok":false,"code":"unavailable"})"},
      {200, R"({})", R"({"ok":false,"code":"unavailable"})"},
      {400, "", R"({"ok":false,"code":"bad_request"})"},
      {413, "", R"({"ok":false,"code":"bad_request"})"},
      {422, "", R"({"ok":false,"code":"bad_request"})"},
      {429, "", R"({"ok":false,"code":"rate_limited"})"},
      {500, R"({"sent":true})", R"({"ok":false,"code":"unavailable"})"},
      {302, "", R"({"ok":false,"code":"unavailable"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    EXPECT_EQ(to_json(result_for(c.status, c.body)).dump(), c.json);
  }
}

TEST(HelpDetailsTest, SystemNameAndVersionFromOsRelease) {
  struct Case {
    std::string file;
    std::string os;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "Debian GNU/Linux 12"},
      {"NAME=Fedora\nVERSION_ID=40.1\n", "Fedora 40.1"},
      {"NAME=\"Arch Linux\"\n", "Arch Linux"},
      {"NAME='Ubuntu'\nVERSION_ID=\"24.04 LTS\"\n", "Ubuntu"},
      {"NAME=X\nVERSION_ID=123456789012345678901\n", "X"},
      {"", "Linux"},
  };
  std::string path = ::testing::TempDir() + "/os-release";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    std::ofstream(path) << c.file;
    auto d = details(path);
    EXPECT_EQ(d.app_version, "0.9.4");
    EXPECT_EQ(d.os, c.os);
  }
  EXPECT_EQ(details("/no/such/file").os, "Linux");
}

class HelpCommands : public AppFixture {};

TEST_F(HelpCommands, DetailsAnswerVersionThenOs) {
  auto r = call("help_details");
  ASSERT_FALSE(r.is_error());
  auto it = r.value().begin();
  EXPECT_EQ(it.key(), "appVersion");
  EXPECT_EQ(*it, "0.9.4");
  EXPECT_EQ((++it).key(), "os");
}

}  // namespace
}  // namespace lumora_test
