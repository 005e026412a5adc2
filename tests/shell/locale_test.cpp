/*
 * Checks how POSIX locale names become language tags and which environment variable decides the
 * desktop's language. The first test is a plain table. The second changes variables that belong to
 * the whole process, so it saves them first and puts them back at the end.
 */
#include "shell/locale.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(Locale, PosixLocalesBecomeLanguageTags) {
  struct Case {
    const char* posix;
    std::optional<std::string> tag;
  };
  // "en_AUS" keeps its language and loses only the three-letter region, while "e_AU" has a
  // one-letter language and gives no tag at all.
  for (const Case& c : std::initializer_list<Case>{
           {"en_AU.UTF-8", "en-AU"},
           {"en_US.utf8", "en-US"},
           {"de_DE@euro", "de-DE"},
           {"fr", "fr"},
           {"EN_gb", "en-GB"},
           {"ast_ES.UTF-8", "ast-ES"},
           {"sr_RS@latin", "sr-RS"},
           {"C", std::nullopt},
           {"C.UTF-8", std::nullopt},
           {"POSIX", std::nullopt},
           {"", std::nullopt},
           {"e_AU", std::nullopt},
           {"en_AUS", "en"},
           {"../x", std::nullopt},
       })
    EXPECT_EQ(shell::locale::language_tag(c.posix), c.tag) << c.posix;
  EXPECT_EQ(shell::locale::language_tag(nullptr), std::nullopt);
}

TEST(Locale, LcAllOutranksTheDatesLocaleWhichOutranksLang) {
  const char* vars[] = {"LC_ALL", "LC_TIME", "LANG"};
  std::vector<std::optional<std::string>> saved;
  for (const char* v : vars) {
    // The value is copied because the pointer from getenv may not survive the later changes to the
    // same variable.
    const char* was = std::getenv(v);
    saved.push_back(was ? std::optional<std::string>(was) : std::nullopt);
    ::unsetenv(v);
  }
  // The lower-ranked variables stay set as higher ones are added, so each new answer proves
  // precedence.
  EXPECT_EQ(shell::locale::desktop_language(), std::nullopt);
  ::setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(shell::locale::desktop_language(), "en-US");
  ::setenv("LC_TIME", "en_AU.UTF-8", 1);
  EXPECT_EQ(shell::locale::desktop_language(), "en-AU");
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(shell::locale::desktop_language(), "de-DE");
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (saved[i])
      ::setenv(vars[i], saved[i]->c_str(), 1);
    else
      ::unsetenv(vars[i]);
  }
}

}  // namespace
