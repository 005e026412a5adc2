#pragma once
// Converting decks, documents and workbooks of the notes folder to PDF, into a "_converted"
// folder beside them, with LibreOffice run headless.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace app_lib::office {

inline constexpr std::string_view kOnlyConverts =
    "Lumora only converts decks, documents and workbooks";
inline constexpr std::string_view kNoApplication =
    "No application on this computer could open that file, so it could not be converted";
inline constexpr std::string_view kWroteNoPdf = "The converter finished but wrote no pdf";

enum class Family { Deck, Document, Workbook };

/// The family of a file by its extension, compared in lower case.
std::optional<Family> family_of(const std::filesystem::path& file);
std::string_view family_name(Family family);

/// The source's folder, "_converted", and the source's whole name with ".pdf" after it.
std::filesystem::path output_path(const std::filesystem::path& source);

/// True when the file is a regular file (not a link) that begins as a PDF does.
bool looks_like_pdf(const std::filesystem::path& file);

/// One way of making a PDF; writes it to `out`, which does not exist beforehand.
class Converter {
 public:
  virtual ~Converter() = default;
  virtual shell::Status convert(Family family, const std::filesystem::path& source,
                                const std::filesystem::path& out) = 0;
};

/// LibreOffice headless with a private profile and output folder per run, so runs never share
/// a lock or an output name; the whole process group is killed past the limit.
class LibreOffice final : public Converter {
 public:
  explicit LibreOffice(std::filesystem::path soffice,
                       std::chrono::milliseconds limit = std::chrono::seconds(120));
  shell::Status convert(Family family, const std::filesystem::path& source,
                        const std::filesystem::path& out) override;

 private:
  std::filesystem::path soffice_;
  std::chrono::milliseconds limit_;
};

/// The fixed places LibreOffice's program is looked for, never the search path.
std::optional<std::filesystem::path> find_soffice();

/// The converters of this machine, first to last.
std::vector<std::unique_ptr<Converter>> desktop_converters();

/// The whole conversion of one file: the answered PDF path or the sentence for the student.
shell::Result<std::filesystem::path> to_pdf(
    const std::filesystem::path& path, const std::optional<std::filesystem::path>& notes,
    const std::vector<std::unique_ptr<Converter>>& converters);

/// The `office_to_pdf` command.
void office_to_pdf(shell::Invoke& call);

}  // namespace app_lib::office
