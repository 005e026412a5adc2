/*
 * Pins down how attachment names, picture types and markers are judged, and how pictures are
 * inlined under a size budget. The Inliner tests run on in-memory attachments that count their
 * reads, which shows when a lookup is answered without one. The Folder tests put real files, links
 * and pipes into a temporary directory to check what DirAttachments agrees to read.
 */
#include "quicklook/pictures.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support.hpp"

namespace fs = std::filesystem;
namespace ql = app_lib::quicklook;
using quicklook_test::MemoryAttachments;

namespace {

// The whole name must match: "Attachment", ASCII digits, a dot and one to eight ASCII letters or
// digits. "abcdefgh" with 8 letters passes and "abcdefghi" with 9 fails; U+0661, a digit outside
// ASCII, fails too.
TEST(AttachmentName, Pattern) {
  const std::pair<const char*, bool> cases[] = {
      {"Attachment1.png", true},       {"Attachment12.jpeg", true},
      {"Attachment0.abcdefgh", true},  {"Attachment3.PNG", true},
      {"attachment1.png", false},      {"Attachment1.abcdefghi", false},
      {"Attachment1.png.png", false},  {"Attachment.png", false},
      {"Attachment1.", false},         {"Attachment1png", false},
      {"Attachment1.p-g", false},      {"../Attachment1.png", false},
      {"Attachment1.png/", false},     {"Attachment1.png ", false},
      {"Attachment1.png\n", false},    {"Attachment\u0661.png", false},
      {"Attachment1.p\u00F1g", false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(ql::is_attachment_name(name), ok) << name;
}

// The last extension decides, in any letter case, and the rest of the name is not checked, as
// "a.tar.gif" shows. PDF has a type here, while SVG and EMF have none and so cannot become
// pictures.
TEST(ImageMime, FollowsTheExtension) {
  const std::pair<const char*, std::optional<std::string_view>> cases[] = {
      {"Attachment1.png", "image/png"},   {"Attachment1.PNG", "image/png"},
      {"Attachment1.jpg", "image/jpeg"},  {"Attachment1.jpeg", "image/jpeg"},
      {"Attachment1.gif", "image/gif"},   {"Attachment1.bmp", "image/bmp"},
      {"Attachment1.tif", "image/tiff"},  {"Attachment1.tiff", "image/tiff"},
      {"Attachment1.webp", "image/webp"}, {"Attachment1.pdf", "application/pdf"},
      {"Attachment1.svg", std::nullopt},  {"Attachment1.emf", std::nullopt},
      {"Attachment1.", std::nullopt},     {"Attachment1", std::nullopt},
      {"a.tar.gif", "image/gif"},
  };
  for (const auto& [name, mime] : cases) EXPECT_EQ(ql::image_mime(name), mime) << name;
}

// Case and outer spaces are ignored, but the type must be spelled as listed: "image/jpg" is
// refused, although a .jpg file maps to "image/jpeg".
TEST(KeptDataImage, Prefixes) {
  const std::pair<const char*, bool> cases[] = {
      {" DATA:image/PNG;base64,x ", true}, {"data:image/gif,x", true},
      {"data:image/jpeg;base64,x", true},  {"data:image/webp;base64,x", true},
      {"data:image/jpg;base64,x", false},  {"data:image/svg+xml,x", false},
      {"xdata:image/png", false},          {"data:text/html,x", false},
  };
  for (const auto& [value, kept] : cases) EXPECT_EQ(ql::is_kept_data_image(value), kept) << value;
}

TEST(PictureMarker, IndexBetweenControlCharacters) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x010" would be
  // the single character 0x10.
  EXPECT_EQ(ql::picture_marker(0), std::string("\x01"
                                               "0\x01"));
  EXPECT_EQ(ql::picture_marker(12), std::string("\x01"
                                                "12\x01"));
}

TEST(Inliner, OnePictureForManyReferences) {
  MemoryAttachments files{{"Attachment1.png", "abc"}};
  ql::Inliner inliner(files, 1 << 20);
  // Repeated references return the same marker, and the file is read once.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(inliner.picture("Attachment1.png"), ql::picture_marker(0));
  EXPECT_EQ(inliner.pictures(), (std::vector<std::string>{"data:image/png;base64,YWJj"}));
  EXPECT_EQ(files.reads, 1);
  EXPECT_EQ(inliner.omitted(), 0u);
}

TEST(Inliner, SameBytesUnderTwoNamesShareOneEntry) {
  // Entries are shared by content, not by name or type, so the second name gets the first one's
  // marker.
  MemoryAttachments files{{"Attachment1.png", "same"}, {"Attachment2.jpg", "same"}};
  ql::Inliner inliner(files, 1 << 20);
  EXPECT_EQ(inliner.picture("Attachment1.png"), ql::picture_marker(0));
  EXPECT_EQ(inliner.picture("Attachment2.jpg"), ql::picture_marker(0));
  EXPECT_EQ(inliner.pictures().size(), 1u);
}

TEST(Inliner, BudgetOmitsPerReferenceAndStillTakesSmallerPictures) {
  // "data:image/png;base64," is 22 characters; 6 bytes encode to 8 and 3 bytes to 4.
  MemoryAttachments files{{"Attachment1.png", "123456"}, {"Attachment2.png", "abc"}};
  // The first picture needs 22 + 8 = 30 characters and is refused at 29. The second needs 22 + 4 =
  // 26 and leaves 3, which also shows that refusals cost no budget.
  ql::Inliner inliner(files, 29);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(inliner.picture("Attachment1.png"), std::nullopt);
  EXPECT_EQ(inliner.omitted(), 3u);
  EXPECT_EQ(inliner.picture("Attachment2.png"), ql::picture_marker(0));
  EXPECT_EQ(inliner.remaining(), 3u);
  // Each refused reference counts again, even for a name refused before, so the total goes from 3
  // to 4.
  EXPECT_EQ(inliner.picture("Attachment1.png"), std::nullopt);
  EXPECT_EQ(inliner.omitted(), 4u);

  // A picture that fits exactly is inlined.
  ql::Inliner exact(files, 26);
  EXPECT_EQ(exact.picture("Attachment2.png"), ql::picture_marker(0));
  EXPECT_EQ(exact.remaining(), 0u);
}

TEST(Inliner, WhatIsNoPictureIsNotCounted) {
  MemoryAttachments files{{"Attachment1.svg", "<svg/>"},
                          {"Attachment2.emf", "emf"},
                          {"Attachment3.PNG", "png"},
                          {"Attachment4.pdf", "%PDF"}};
  ql::Inliner inliner(files, 1 << 20);
  // Names without a picture type are turned down before any read, so the single read counted below
  // belongs to Attachment9.png. A missing file is not counted as omitted; that figure is for
  // pictures that do not fit the budget.
  EXPECT_EQ(inliner.picture("Attachment1.svg"), std::nullopt);
  EXPECT_EQ(inliner.picture("Attachment2.emf"), std::nullopt);
  EXPECT_EQ(inliner.picture("Attachment9.png"), std::nullopt);
  EXPECT_EQ(files.reads, 1);  // only the missing png was looked for
  EXPECT_EQ(inliner.omitted(), 0u);
  EXPECT_EQ(inliner.picture("Attachment3.PNG"), ql::picture_marker(0));
  EXPECT_EQ(inliner.picture("Attachment4.pdf"), ql::picture_marker(1));
  EXPECT_EQ(inliner.pictures()[0], "data:image/png;base64,cG5n");
  EXPECT_EQ(inliner.pictures()[1], "data:application/pdf;base64,JVBERg==");
}

TEST(Inliner, ClaimBudget) {
  MemoryAttachments files;
  ql::Inliner inliner(files, 10);
  // A claim for exactly what is left succeeds. A failed one counts as omitted, as a picture would.
  EXPECT_TRUE(inliner.claim_budget(10));
  EXPECT_EQ(inliner.remaining(), 0u);
  EXPECT_FALSE(inliner.claim_budget(1));
  EXPECT_EQ(inliner.omitted(), 1u);
}

TEST(Inliner, TextAttachments) {
  // The literal is split after \x7f because the 'c' would otherwise be read as part of the escape.
  // Subtracting 1 from sizeof drops the final NUL but keeps the one inside, where a plain C string
  // would end.
  const char raw[] =
      "a\0b\x01\t\n\r\x7f"
      "c\xc2\x85\xff";
  MemoryAttachments files{{"Attachment1.html", std::string(raw, sizeof raw - 1)},
                          {"Attachment2.css", std::string(ql::kTextLimit, 'x')},
                          {"Attachment3.css", std::string(ql::kTextLimit + 1, 'x')}};
  // The budget is 0, so the results below show that text does not draw on it.
  const ql::Inliner inliner(files, 0);
  // NUL, 0x01, 0x7F and U+0085 (bytes C2 85) are removed, tab and line breaks stay, and the
  // invalid byte FF becomes U+FFFD.
  EXPECT_EQ(inliner.text("Attachment1.html"), "ab\t\n\rc\uFFFD");
  EXPECT_EQ(inliner.text("Attachment2.css")->size(), ql::kTextLimit);
  EXPECT_EQ(inliner.text("Attachment3.css"), std::nullopt);
  EXPECT_EQ(inliner.text("Attachment4.css"), std::nullopt);
}

// Gives each test its own directory, named after the process and the test so that parallel runs do
// not collide. It is cleared before use as well as afterwards, in case an earlier run left files
// behind.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quicklook-attachments-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on file before a
    // test reads them.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

TEST_F(Folder, ReadsOnlyRegularAttachmentFiles) {
  write("Attachment1.png", "picture");
  write("Preview.html", "<p>");
  write("secret.txt", "secret");
  fs::create_symlink(dir_ / "secret.txt", dir_ / "Attachment2.png");
  fs::create_directory(dir_ / "Attachment3.png");
  // Opening a pipe for reading normally blocks until a writer appears, so a reader that did so
  // here would hang instead of returning nullopt.
  ASSERT_EQ(::mkfifo((dir_ / "Attachment4.png").c_str(), 0600), 0);
  const ql::DirAttachments files(dir_);
  EXPECT_EQ(files.read("Attachment1.png"), "picture");
  EXPECT_EQ(files.read("Preview.html"), std::nullopt);
  EXPECT_EQ(files.read("Attachment2.png"), std::nullopt);
  EXPECT_EQ(files.read("Attachment3.png"), std::nullopt);
  EXPECT_EQ(files.read("Attachment4.png"), std::nullopt);
  EXPECT_EQ(files.read("Attachment5.png"), std::nullopt);
  EXPECT_EQ(ql::DirAttachments(dir_ / "sub").read("../Attachment1.png"), std::nullopt);
}

TEST_F(Folder, SizeLimit) {
  // The comma expression creates the empty file first, because resize_file needs an existing one.
  // Growing it saves writing the content; exactly the limit is read, and one byte more is refused.
  fs::resize_file((write("Attachment1.png", ""), dir_ / "Attachment1.png"), ql::kAttachmentLimit);
  fs::resize_file((write("Attachment2.png", ""), dir_ / "Attachment2.png"),
                  ql::kAttachmentLimit + 1);
  const ql::DirAttachments files(dir_);
  EXPECT_EQ(files.read("Attachment1.png")->size(), ql::kAttachmentLimit);
  EXPECT_EQ(files.read("Attachment2.png"), std::nullopt);
}

}  // namespace
