#include "install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/log.hpp"

namespace shell::plugins::updater {
namespace fs = std::filesystem;
namespace {

Status failed(const std::string& why) {
  return Status::failure("the update could not be installed: " + why);
}

// Entry names are relative and plain: no absolute paths, no "..", nothing but files, folders
// and symbolic links.
std::optional<std::string> safe_name(const char* raw) {
  if (!raw) return std::nullopt;
  std::string name = raw;
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  if (name.empty() || name == ".") return std::string();
  if (name.front() == '/') return std::nullopt;
  for (const auto& part : fs::path(name))
    if (part == "..") return std::nullopt;
  return name;
}

// A link's target, read from the folder the link sits in, must stay in the program folder: no
// absolute target and no ".." that climbs above the top.
bool target_stays_inside(const std::string& name, const char* target) {
  if (!target || !*target || target[0] == '/') return false;
  long depth = 0;
  for (const auto& part : fs::path(name).parent_path())
    if (part != ".") ++depth;
  for (const auto& part : fs::path(target)) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (part != "." && !part.empty()) {
      ++depth;
    }
  }
  return true;
}

// Links read one by one can each stay inside and still lead out together (a link to "." and
// another to "that/.."); resolving every link made checks what they add up to.
bool links_stay_inside(const fs::path& into, const std::vector<std::string>& links) {
  std::error_code ec;
  fs::path top = fs::canonical(into, ec);
  if (ec) return false;
  for (const auto& name : links) {
    fs::path real = fs::weakly_canonical(into / name, ec);
    if (ec) return false;
    auto rel = real.lexically_relative(top);
    if (rel.empty() || *rel.begin() == "..") return false;
  }
  return true;
}

Status extract(std::span<const std::uint8_t> data, const fs::path& into) {
  archive* in = archive_read_new();
  archive_read_support_filter_gzip(in);
  archive_read_support_format_tar(in);
  archive* out = archive_write_disk_new();
  archive_write_disk_set_options(
      out, ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  auto close = [&](Status s) {
    archive_read_free(in);
    archive_write_free(out);
    return s;
  };
  if (archive_read_open_memory(in, data.data(), data.size()) != ARCHIVE_OK)
    return close(failed(std::string("the archive could not be opened to extract it (") +
                        archive_error_string(in) + ")"));
  archive_entry* entry = nullptr;
  std::vector<std::string> links;
  for (;;) {
    int r = archive_read_next_header(in, &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK)
      return close(failed(std::string("the tar archive could not be extracted (") +
                          (archive_error_string(in) ? archive_error_string(in) : "bad entry") +
                          ")"));
    auto name = safe_name(archive_entry_pathname(entry));
    if (!name) return close(failed("the archive names a path outside the program folder"));
    if (name->empty()) continue;
    auto type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
      return close(failed("the archive holds an entry that is not a file, folder or link"));
    if (archive_entry_hardlink(entry)) return close(failed("the archive holds a hard link"));
    if (type == AE_IFLNK) {
      if (!target_stays_inside(*name, archive_entry_symlink(entry)))
        return close(failed("the archive links " + *name + " outside the program folder"));
      links.push_back(*name);
    }
    // A link unpacked earlier must not lead a later entry out of the folder. The folder is new
    // and private (mode 0700), so what lstat sees is what this loop made.
    fs::path prefix = into;
    fs::path rel(*name);
    for (auto it = rel.begin(); it != rel.end() && std::next(it) != rel.end(); ++it) {
      prefix /= *it;
      struct stat st {};
      if (::lstat(prefix.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return close(failed("the archive leads " + *name + " through a link"));
    }
    std::string target = (into / *name).string();
    archive_entry_set_pathname(entry, target.c_str());
    if (archive_write_header(out, entry) != ARCHIVE_OK)
      return close(failed(std::string("extracting ") + *name + " failed (" +
                          archive_error_string(out) + ")"));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      int rb = archive_read_data_block(in, &block, &size, &offset);
      if (rb == ARCHIVE_EOF) break;
      if (rb != ARCHIVE_OK || archive_write_data_block(out, block, size, offset) != ARCHIVE_OK)
        return close(failed(
            std::string("extracting ") + *name + " failed (" +
            (archive_error_string(in) ? archive_error_string(in) : archive_error_string(out)) +
            ")"));
    }
    if (archive_write_finish_entry(out) != ARCHIVE_OK)
      return close(failed(std::string("extracting ") + *name + " failed (" +
                          archive_error_string(out) + ")"));
  }
  if (!links_stay_inside(into, links))
    return close(failed("the archive's links lead outside the program folder"));
  return close({});
}

// Exchanges the two names in one step; where the file system cannot, moves the old folder
// aside first and puts it back when the second move fails.
Status swap(const fs::path& fresh, const fs::path& program_dir, const fs::path& aside) {
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, program_dir.c_str(), RENAME_EXCHANGE) == 0)
    return {};
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return failed(std::string("the new program could not be put in place (") +
                  std::strerror(errno) + ")");
  if (::rename(program_dir.c_str(), aside.c_str()) != 0)
    return failed(std::string("the old program could not be moved aside (") + std::strerror(errno) +
                  ")");
  if (::rename(fresh.c_str(), program_dir.c_str()) != 0) {
    int e = errno;
    ::rename(aside.c_str(), program_dir.c_str());
    return failed(std::string("the new program could not be put in place (") + std::strerror(e) +
                  ")");
  }
  return {};
}

}  // namespace

Status install_archive(const fs::path& program_dir, const std::string& executable,
                       std::span<const std::uint8_t> archive) {
  std::error_code ec;
  fs::path parent = program_dir.parent_path();
  struct stat old {};
  if (::stat(program_dir.c_str(), &old) != 0 || !S_ISDIR(old.st_mode))
    return failed("the program folder " + program_dir.string() + " was not found");
  // The new folder is made beside the old one, on the same file system, so the swap is a rename.
  std::string pattern =
      (parent / ("." + program_dir.filename().string() + ".update-XXXXXX")).string();
  if (!::mkdtemp(pattern.data()))
    return failed(std::string("no temp directory could be made beside the program (") +
                  std::strerror(errno) + ")");
  fs::path fresh = pattern;
  auto discard = [&](Status s) {
    fs::remove_all(fresh, ec);
    return s;
  };
  if (auto s = extract(archive, fresh); !s) return discard(s);
  struct stat exe {};
  fs::path exe_path = fresh / executable;
  if (::lstat(exe_path.c_str(), &exe) != 0 || !S_ISREG(exe.st_mode) || !(exe.st_mode & S_IXUSR))
    return discard(failed("the program " + executable + " was not found in the archive"));
  ::chmod(fresh.c_str(), old.st_mode & 07777);
  fs::path aside = fresh;
  aside += ".old";
  if (auto s = swap(fresh, program_dir, aside); !s) return discard(s);
  // After an exchange the old program sits at `fresh`, after the fallback at `aside`.
  fs::remove_all(fresh, ec);
  std::error_code ec2;
  fs::remove_all(aside, ec2);
  if (ec || ec2)
    log::target("shell::updater")
        ->warn("the previous program could not be removed ({})", (ec ? ec : ec2).message());
  return {};
}

}  // namespace shell::plugins::updater
