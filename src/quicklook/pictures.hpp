#pragma once
// The attachment files of a preview folder: reading them, and turning pictures into data
// addresses that pages refer to by index markers.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib::quicklook {

/// The largest attachment read at all, and the largest one read as text.
inline constexpr std::uint64_t kAttachmentLimit = 50'331'648;
inline constexpr std::uint64_t kTextLimit = 33'554'432;

/// "Attachment", ASCII digits, "." and one to eight ASCII letters or digits, nothing else.
bool is_attachment_name(std::string_view value);

/// Reads attachment files by name.
class Attachments {
 public:
  virtual ~Attachments() = default;
  /// The file's bytes, or nothing.
  virtual std::optional<std::string> read(std::string_view name) const = 0;
};

/// The attachments of one preview folder.
class DirAttachments final : public Attachments {
 public:
  explicit DirAttachments(std::filesystem::path folder);
  /// Only attachment names reach the file system; the entry itself, not a link, must be a
  /// regular file of at most `kAttachmentLimit` bytes.
  std::optional<std::string> read(std::string_view name) const override;

 private:
  std::filesystem::path folder_;
};

/// The MIME type that a picture attachment's extension stands for, or nothing.
std::optional<std::string_view> image_mime(std::string_view name);

/// A data address of a PNG, GIF, JPEG or WebP picture, kept as it is where markup allows it.
bool is_kept_data_image(std::string_view value);

/// U+0001, the index in decimal, U+0001.
std::string picture_marker(std::size_t index);

/// One per render: reads text attachments and inlines pictures once each, within a budget.
class Inliner {
 public:
  Inliner(const Attachments& attachments, std::uint64_t budget);

  /// A text attachment of at most `kTextLimit` bytes as text without control characters.
  std::optional<std::string> text(std::string_view name) const;

  /// The marker of the named picture, or nothing when it is no picture or did not fit.
  std::optional<std::string> picture(std::string_view name);

  /// Takes `length` bytes from the budget when they fit; otherwise counts one omitted picture.
  bool claim_budget(std::uint64_t length);

  const Attachments& attachments() const { return attachments_; }
  std::uint64_t remaining() const { return remaining_; }
  std::uint32_t omitted() const { return omitted_; }
  const std::vector<std::string>& pictures() const { return pictures_; }
  /// Hands the data addresses over to the record at the end of the render.
  std::vector<std::string> take_pictures() { return std::move(pictures_); }

 private:
  struct Slot {
    bool inlined;
    std::size_t index;
  };
  using Digest = std::array<unsigned char, 32>;

  const Attachments& attachments_;
  // Nothing as a value marks a name that is no picture.
  std::map<std::string, std::optional<Slot>, std::less<>> by_name_;
  std::map<Digest, Slot> by_content_;
  std::vector<std::string> pictures_;
  std::uint64_t remaining_;
  std::uint32_t omitted_ = 0;
};

}  // namespace app_lib::quicklook
