// Throughput of the preview filter over a corpus of office-export HTML: each document is read
// as the renderer reads it, filtered, its style sheets cleaned, its pictures inlined and its
// body emitted, again and again for about a second.
//
//   build/bench/quicklook/quicklook_bench bench/quicklook/corpus
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quicklook/css.hpp"
#include "quicklook/pictures.hpp"
#include "quicklook/sanitize.hpp"
#include "quicklook/text.hpp"

namespace fs = std::filesystem;
namespace ql = app_lib::quicklook;

namespace {

// Times the filter on each corpus subfolder that holds a Preview.html. The file is loaded and
// turned into text once, outside the timing, and render then takes that text through parsing,
// style cleaning and emission. One inliner is passed through all three stages and holds the
// pictures that are added to the output size. Each document gets a row, and the last row gives the
// rate over the whole corpus.
constexpr std::uint64_t kBudget = 50'331'648;

std::size_t render(const fs::path& folder, const std::string& text) {
  // Both objects are made afresh on each call, so a run cannot reuse the pictures an earlier run
  // gathered.
  const ql::DirAttachments files(folder);
  ql::Inliner inliner(files, kBudget);
  const ql::Parsed parsed = ql::parse(text, inliner);
  const std::string page = ql::cleaned_styles(parsed.styles, inliner) +
                           ql::attrs_html("body", parsed.body_attrs, inliner) +
                           ql::emit(parsed.body, inliner);
  std::size_t bytes = page.size();
  for (const std::string& p : inliner.pictures()) bytes += p.size();
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(argv[1]))
    if (fs::is_regular_file(entry.path() / "Preview.html")) folders.push_back(entry.path());
  // Directory iteration has no set order; sorting keeps the rows in the same order from run to
  // run.
  std::sort(folders.begin(), folders.end());

  std::printf("%-18s %10s %10s %10s\n", "document", "bytes", "ms/run", "MB/s");
  double total_bytes = 0, total_seconds = 0;
  for (const fs::path& folder : folders) {
    std::ifstream in(folder / "Preview.html", std::ios::binary);
    std::stringstream raw;
    raw << in.rdbuf();
    const std::string text = ql::strip_controls(ql::to_text(raw.str()));
    render(folder, text);  // warm the file cache
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    int runs = 0;
    // Goes on until both a second has passed and five runs are done. At 0.4 s a run, the second is
    // up after three runs, but the loop still makes five.
    while (clock::now() - start < std::chrono::seconds(1) || runs < 5) {
      render(folder, text);
      ++runs;
    }
    const double seconds = std::chrono::duration<double>(clock::now() - start).count();
    const double mb = text.size() * double(runs) / 1e6;
    std::printf("%-18s %10zu %10.3f %10.1f\n", folder.filename().c_str(), text.size(),
                seconds * 1000 / runs, mb / seconds);
    total_bytes += mb;
    total_seconds += seconds;
  }
  // Divides the sums instead of averaging the rows: 10 MB in 1 s and 120 MB in 3 s give 32.5 MB/s,
  // not 25.
  std::printf("%-18s %10s %10s %10.1f\n", "all", "", "", total_bytes / total_seconds);
  return 0;
}
