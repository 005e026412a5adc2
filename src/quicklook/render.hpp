#pragma once
// The preview record, and building it from a preview folder: a workbook of sheet pages, a lone
// embedded PDF, a deck of slides or one document page, each a self-contained, inert page.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quicklook/tokenize.hpp"
#include "shell/result.hpp"

namespace app_lib::quicklook {

inline constexpr std::string_view kCouldNotPreview = "Lumora could not preview that file";
inline constexpr std::string_view kPreviewTooLarge = "That preview is too large to show";

/// The largest record: pages, pictures and PDF text together.
inline constexpr std::uint64_t kRecordLimit = 67'108'864;

enum class PreviewKind { Slides, Document, Sheet, Pdf };

/// "slides", "document", "sheet", "pdf".
std::string_view kind_text(PreviewKind kind);
/// The form in log lines: "Slides", "Document", "Sheet", "Pdf".
std::string_view kind_display(PreviewKind kind);

struct Preview {
  PreviewKind kind = PreviewKind::Document;
  std::vector<std::string> pages;
  std::vector<std::string> pictures;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::vector<std::string> labels;
  std::optional<std::string> pdf;
  std::uint32_t omitted = 0;
};

/// The record as one compact JSON object, its keys in record order.
std::string to_json(const Preview& preview);

/// Reads a stored record: `kind`, `pages`, `labels` and `omitted` are required, a missing
/// `pictures` is empty and a missing `width`, `height` or `pdf` null; any other deviation (a
/// wrong type, an unknown kind, a key twice) makes it unreadable.
std::optional<Preview> from_json(std::string_view text);

/// Builds the record from the folder's `Preview.html` and attachments.
shell::Result<Preview> render_dir(const std::filesystem::path& folder, std::uint64_t budget);

/// True when any `class` attribute holds the name as one of its space-separated tokens.
bool class_has(std::span<const Attr> attrs, std::string_view name);

/// The named dimension of a declaration block, in whole pixels, when it is a plain number.
std::optional<std::uint32_t> slide_size(std::string_view block, std::string_view property);

/// The record, or `kPreviewTooLarge` when it exceeds `kRecordLimit`.
shell::Result<Preview> finish(Preview preview);

}  // namespace app_lib::quicklook
