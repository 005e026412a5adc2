/*
 * Packs the entries into a gzip-compressed tar held in memory. libarchive hands its compressed
 * output to a callback, which appends each block to the vector that is later returned. Each entry
 * is written header first, then data if it is a file.
 */
#include "targz.hpp"

#include <archive.h>
#include <archive_entry.h>

namespace lumora::testing {

std::vector<std::uint8_t> make_targz(const std::vector<TarEntry>& entries) {
  std::vector<std::uint8_t> out;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open(
      a, &out, nullptr,
      [](archive*, void* data, const void* buf, size_t n) -> la_ssize_t {
        auto* v = static_cast<std::vector<std::uint8_t>*>(data);
        auto* p = static_cast<const std::uint8_t*>(buf);
        v->insert(v->end(), p, p + n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, e.mode);
    if (e.kind == TarEntry::Kind::File) {
      archive_entry_set_filetype(entry, AE_IFREG);
      // The tar header records the length ahead of the data, so the size must be set before
      // archive_write_header.
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
    } else if (e.kind == TarEntry::Kind::Folder) {
      archive_entry_set_filetype(entry, AE_IFDIR);
    } else {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, e.content.c_str());
    }
    archive_write_header(a, entry);
    if (e.kind == TarEntry::Kind::File) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // Closing flushes the buffered gzip data through the callback, so out is complete from here on.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

}  // namespace lumora::testing
