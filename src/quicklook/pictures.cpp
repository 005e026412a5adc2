/*
 * Reads attachment files from one folder and turns pictures into base64 data addresses that pages
 * name by index. Names pass a strict pattern before they are joined to the folder, so no separator
 * or ".." reaches the path. `Inliner` remembers its answers by name and by SHA-256 of the bytes,
 * so a repeated name costs no second read and equal content is stored and charged once. Its budget
 * only shrinks, and the markers it returns point into the list that `take_pictures` moves out, so
 * that call must come last.
 */
#include "quicklook/pictures.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <fcntl.h>
#include <pcre2.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "quicklook/text.hpp"

namespace app_lib::quicklook {
namespace {

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

// Compiled on the first call and kept for the whole run; the static initialisation is thread-safe.
// A failed compile leaves null here for good, and `is_attachment_name` then refuses every name.
const pcre2_code* attachment_pattern() {
  static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    const auto pattern = reinterpret_cast<PCRE2_SPTR>(R"(\AAttachment[0-9]+\.[A-Za-z0-9]{1,8}\z)");
    pcre2_code* c =
        pcre2_compile(pattern, PCRE2_ZERO_TERMINATED,
                      PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    // The result can be ignored: without JIT code `pcre2_match` falls back to the interpreter.
    if (c) pcre2_jit_compile(c, PCRE2_JIT_COMPLETE);
    return std::unique_ptr<pcre2_code, CodeDeleter>(c);
  }();
  return code.get();
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool is_attachment_name(std::string_view value) {
  // A cheap test first: most values that reach here are not attachment names at all.
  if (value.size() < 12 || value.substr(0, 10) != "Attachment") return false;
  const pcre2_code* code = attachment_pattern();
  if (!code) return false;
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(value.data()), value.size(), 0, 0,
                             data, nullptr);
  pcre2_match_data_free(data);
  // No match and matching errors both come back as negative codes, so an error counts as a
  // refusal.
  return rc > 0;
}

DirAttachments::DirAttachments(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> DirAttachments::read(std::string_view name) const {
  if (!is_attachment_name(name)) return std::nullopt;
  const std::filesystem::path path = folder_ / std::string(name);
  // Opened without following a link, and checked on the open file, so the entry cannot be
  // swapped between the check and the read.
  FdCloser file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return std::nullopt;
  struct stat info {};
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; this test then turns away
  // whatever is not a regular file.
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(info.st_size) > kAttachmentLimit) return std::nullopt;
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (true) {
    // A full buffer must grow before the next read, because a read of zero bytes returns 0 and
    // would look like the end of the file. An empty file starts at 0 of 0, grows to 65536 and then
    // meets the real end.
    if (got == bytes.size()) {
      // The file may have grown since it was measured: read on, within the limit.
      if (bytes.size() > kAttachmentLimit) return std::nullopt;
      bytes.resize(bytes.size() + 65536);
    }
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // The last block may carry the count past the limit, as the buffer can reach `kAttachmentLimit`
  // plus 65536 bytes.
  if (got > kAttachmentLimit) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

std::optional<std::string_view> image_mime(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return std::nullopt;
  const std::string ext = ascii_lower(name.substr(dot + 1));
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "bmp") return "image/bmp";
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  if (ext == "webp") return "image/webp";
  // PDF counts as a picture here, so `Inliner::picture` inlines it too, and `render_dir` relies on
  // this type for a lone PDF.
  if (ext == "pdf") return "application/pdf";
  return std::nullopt;
}

bool is_kept_data_image(std::string_view value) {
  const std::string v = ascii_lower(trim(value));
  for (std::string_view prefix :
       {"data:image/png", "data:image/gif", "data:image/jpeg", "data:image/webp"})
    if (v.starts_with(prefix)) return true;
  return false;
}

std::string picture_marker(std::size_t index) { return "\x01" + std::to_string(index) + "\x01"; }

Inliner::Inliner(const Attachments& attachments, std::uint64_t budget)
    : attachments_(attachments), remaining_(budget) {}

std::optional<std::string> Inliner::text(std::string_view name) const {
  const std::optional<std::string> bytes = attachments_.read(name);
  if (!bytes || bytes->size() > kTextLimit) return std::nullopt;
  return strip_controls(to_text(*bytes));
}

// Failures are remembered as well, so a bad name is not read twice. A picture that did not fit
// adds to the omitted count at each call: used three times, it counts three. A name that is no
// picture or cannot be read adds nothing.
std::optional<std::string> Inliner::picture(std::string_view name) {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) {
    std::optional<Slot> entry;
    const std::optional<std::string_view> mime = image_mime(name);
    const std::optional<std::string> bytes =
        mime ? attachments_.read(name) : std::optional<std::string>();
    if (bytes) {
      Digest digest{};
      crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes->data()),
                         bytes->size());
      if (const auto same = by_content_.find(digest); same != by_content_.end()) {
        // The first name decides the MIME type in the shared address, even when this name has
        // another extension.
        entry = same->second;
      } else {
        // The library's length includes a closing NUL, hence the minus one. Four PNG bytes encode
        // to 8 characters; with the 22 of "data:image/png;base64," they cost 30 from the budget.
        const std::size_t encoded =
            sodium_base64_encoded_len(bytes->size(), sodium_base64_VARIANT_ORIGINAL) - 1;
        const std::string head = "data:" + std::string(*mime) + ";base64,";
        const std::uint64_t length = head.size() + encoded;
        Slot slot{false, 0};
        // Measured before encoding, so a picture that cannot fit costs no encoding.
        if (length <= remaining_) {
          remaining_ -= length;
          std::string address = head;
          address.resize(head.size() + encoded + 1);
          sodium_bin2base64(address.data() + head.size(), encoded + 1,
                            reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(),
                            sodium_base64_VARIANT_ORIGINAL);
          address.resize(head.size() + encoded);
          pictures_.push_back(std::move(address));
          slot = Slot{true, pictures_.size() - 1};
        }
        // Kept even when the picture did not fit: the budget never grows, so a second try could
        // not succeed.
        by_content_.emplace(digest, slot);
        entry = slot;
      }
    }
    it = by_name_.emplace(std::string(name), entry).first;
  }
  if (!it->second) return std::nullopt;
  if (!it->second->inlined) {
    ++omitted_;
    return std::nullopt;
  }
  return picture_marker(it->second->index);
}

bool Inliner::claim_budget(std::uint64_t length) {
  if (length > remaining_) {
    ++omitted_;
    return false;
  }
  // Subtracted only after the comparison, since an unsigned budget would wrap round to a huge
  // value.
  remaining_ -= length;
  return true;
}

}  // namespace app_lib::quicklook
