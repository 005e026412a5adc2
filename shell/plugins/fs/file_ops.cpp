/*
 * Carries out the page's file operations: an operation name picks a method of Op, which reads the
 * arguments, turns the path into an absolute one, walks it and checks the result against the
 * scope. The system calls then work from the folder descriptor that walk left open, not from the
 * path text, so the entry judged is the entry used. Whole-file writes go through a temporary
 * sibling, and recursive renames and removals judge the tree below before changing it. Answers are
 * JSON, except that a single file's contents travel beside the answer as bytes.
 */
#include "file_ops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "../args.hpp"
#include "../atomic_file.hpp"
#include "walk.hpp"

namespace shell::plugins::fs {

std::string forbidden(const stdfs::path& path) { return "forbidden path: " + path.string(); }

// Builds the absolute, normalised path for one argument without touching the scope; callers must
// still judge it. A relative path is joined to the folder named under base_key, so "a/b.md" with
// "Home" becomes home_dir/a/b.md. An absolute path ignores the base.
Result<stdfs::path> place(const App& app, const Invoke& call, const json& args, const char* key,
                          const json& opts, const char* base_key) {
  auto text = plugins::text(call, args, key);
  if (!text) return Result<stdfs::path>::failure(text.error());
  std::string path = text.value();
  // An empty text skips the base folder lookup and goes straight to normalise.
  if (!path.empty() && path[0] != '/') {
    auto base = maybe_text(call, opts, base_key);
    if (!base) return Result<stdfs::path>::failure(base.error());
    if (!base.value())
      return Result<stdfs::path>::failure(
          invalid(key, call, "a relative path needs a base folder"));
    const Paths& p = app.paths();
    const std::map<std::string, stdfs::path> folders = {{"AppData", p.data_dir},
                                                        {"AppConfig", p.config_dir},
                                                        {"Document", p.document_dir},
                                                        {"Home", p.home_dir}};
    auto it = folders.find(*base.value());
    if (it == folders.end())
      return Result<stdfs::path>::failure(invalid(base_key, call, "unknown base folder"));
    path = (it->second / path).string();
  }
  // Normalising comes after the join, so parts such as ".." in a relative path are handled on the
  // full path, not on the fragment.
  auto normal = normalise(path);
  if (!normal) return Result<stdfs::path>::failure(invalid(key, call, "expected a path"));
  return *normal;
}

namespace {

using Answer = Result<json>;

// One batch read answers at most this many files and this much text; the notes index asks for a
// few hundred small notes at a time.
constexpr std::size_t kMaxBatchPaths = 1000;
// The shift is done in 64 bits: 64 << 20 is 67,108,864 bytes, or 64 MiB.
constexpr std::uint64_t kMaxBatchBytes = std::uint64_t{64} << 20;

std::string reason(int error) { return std::strerror(error); }

// Takes the error number as an argument, so callers must read errno before any other call can
// change it.
std::string failed(const char* what, const stdfs::path& path, int error) {
  return std::string("couldn't ") + what + " " + path.string() + ": " + reason(error);
}

// Whole milliseconds since the epoch, the fraction cut off: 2 s and 1,999,999 ns give 2001. Batch
// reads compare this value with the one the page sends back, so both must come from the same
// rounding.
double millis(const struct timespec& t) {
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec / 1000000);
}

// Ill-formed UTF-8 becomes U+FFFD exactly as the page's TextDecoder would replace it, so a batch
// read gives the same text as reading the file alone.
std::string well_formed(std::string_view in) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  // State of the sequence being read: `needed` continuation bytes are expected, `seen` have come,
  // and it began at `start`. A `needed` of zero means the next byte starts a character.
  std::size_t needed = 0, seen = 0, start = 0;
  // The range allowed for the next byte. Some lead bytes narrow it for the byte right after them,
  // and it returns to 0x80..0xBF after that byte.
  unsigned lower = 0x80, upper = 0xBF;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const unsigned b = static_cast<unsigned char>(in[i]);
    if (needed == 0) {
      start = i;
      if (b <= 0x7F) {
        out.push_back(static_cast<char>(b));
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        // These narrowed ranges refuse overlong forms (after E0 and F0), surrogates (after ED) and
        // values above U+10FFFF (after F4) at the second byte.
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
      } else {
        out += replacement;
      }
      continue;
    }
    // A broken sequence yields one replacement, and the byte that broke it is looked at again. For
    // E2 41 the 41 is out of range, U+FFFD is written, the index steps back, and the loop then
    // reads 41 as "A". The step back cannot pass zero, since a lead byte came before.
    if (b < lower || b > upper) {
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out += replacement;
      --i;  // the byte starts afresh
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    // The sequence is copied only once complete. For C3 A9, `needed` is 1, so A9 completes it and
    // the two bytes from `start` are appended.
    if (++seen == needed) {
      out.append(in.substr(start, i - start + 1));
      needed = seen = 0;
    }
  }
  // Input that ends inside a sequence gets one replacement for the whole unfinished part.
  if (needed) out += replacement;
  return out;
}

// Shared by stat and lstat. "readonly" means that no write bit is set for anyone: 0444 gives true,
// 0644 gives false because the owner's bit remains. It says nothing of whether this process may
// write.
json info_of(const struct stat& st) {
  return {{"isFile", S_ISREG(st.st_mode)},
          {"isDirectory", S_ISDIR(st.st_mode)},
          {"isSymlink", S_ISLNK(st.st_mode)},
          {"size", static_cast<std::uint64_t>(st.st_size)},
          {"mtime", millis(st.st_mtim)},
          {"atime", millis(st.st_atim)},
          {"birthtime", nullptr},
          {"readonly", (st.st_mode & 0222) == 0},
          {"mode", st.st_mode}};
}

// A file opened by the page with `open`, written with `write`, closed through the resources.
class FileHandle : public Resource {
 public:
  // Takes ownership of the descriptor; close or the destructor gives it back.
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() override { close(); }
  void close() override {
    // The lock keeps a close from landing in the middle of a write, where the descriptor number
    // could already belong to another file. Setting -1 makes a repeated close, including the
    // destructor's, harmless.
    std::lock_guard lock(lock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  Result<std::size_t> write(const Bytes& data) {
    std::lock_guard lock(lock_);
    if (fd_ < 0) return Result<std::size_t>::failure("the file is closed");
    std::size_t done = 0;
    // The system may take fewer bytes than offered, so the loop goes on from where it stopped: 10
    // bytes with 4 taken leaves 6 for the next turn. An interrupted call is repeated. An error
    // midway leaves the earlier bytes in the file.
    while (done < data.size()) {
      ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        return Result<std::size_t>::failure(std::string("couldn't write: ") + reason(errno));
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  std::mutex lock_;
  int fd_;
};

// Writes everything or fails, carrying on after short writes and interruptions. The failure holds
// only the system's reason; callers add the path.
Status write_all(int fd, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::failure(reason(errno));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// One operation on behalf of one call. It keeps references to the plugin, the app and the call, so
// it must not outlive them; file_operation makes one on its stack and drops it after the answer.
class Op {
 public:
  Op(FsPlugin& fs, App& app, Invoke& call)
      : fs_(fs), app_(app), call_(call), args_(arguments(call)) {}

  // The names differ only in how they reach the shared methods: stat follows a link at the end of
  // the path while lstat describes the link itself, and both read names answer with bytes.
  Answer run(const std::string& op) {
    if (op == "exists") return exists();
    if (op == "stat") return stat(Follow::All);
    if (op == "lstat") return stat(Follow::NotLast);
    if (op == "mkdir") return mkdir();
    if (op == "read_dir") return read_dir();
    if (op == "read_file" || op == "read_text_file") return read_file();
    if (op == "read_text_files") return read_text_files();
    if (op == "open") return open();
    if (op == "write") return write();
    if (op == "write_file") return write_file(false);
    if (op == "write_text_file") return write_file(true);
    if (op == "rename") return rename();
    if (op == "remove") return remove();
    if (op == "unwatch") return unwatch();
    return Answer::failure("unknown operation");
  }

 private:
  Result<json> opts() { return options(call_, args_, "options"); }

  // The path walked once from the root and judged where the walk led; the operation then works
  // through the walk's folder, so a rename meanwhile cannot send it elsewhere.
  Result<Place> reach(const char* key, const json& o, Follow follow,
                      const char* base_key = "baseDir") {
    // A walk that fails outright and a place outside the scope give the same refusal. Success does
    // not mean that the target exists: callers check in_folder() before using the folder, and
    // report `stopped` when it is false.
    auto p = place(app_, call_, args_, key, o, base_key);
    if (!p) return Result<Place>::failure(p.error());
    auto walked = resolve(p.value(), follow);
    if (!walked || !fs_.scope().permits(walked->written, walked->real))
      return Result<Place>::failure(forbidden(p.value()));
    return walked;
  }

  // A hard link gives a protected file a second name inside an allowed folder; the file stays
  // out of reach by its identity.
  bool protected_file(const struct stat& st) {
    // The link count is tested first because a file with one name has no second name to be reached
    // by, which spares the lookup for ordinary files.
    return S_ISREG(st.st_mode) && st.st_nlink > 1 &&
           fs_.scope().matcher().protected_file(st.st_dev, st.st_ino);
  }

  // Opens the walked target without following a link and without waiting on a pipe; only a
  // regular file is kept. Truncation waits until the file is known to be one that may be touched.
  Result<Fd> open_file(const Place& at, int flags, const char* what) {
    if (!at.in_folder()) return Result<Fd>::failure(failed(what, at.written, at.stopped));
    // O_TRUNC is held back so that a refused file keeps its contents. O_NONBLOCK stops the open
    // from hanging on a pipe with no other end, and O_NOFOLLOW makes it fail if a link has taken
    // the name since the walk.
    Fd fd(::openat(at.folder.get(), at.name(),
                   (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd) return Result<Fd>::failure(failed(what, at.written, errno));
    struct stat st;
    // The checks use the open descriptor rather than the name, so they speak of the very file that
    // will be read or written.
    if (::fstat(fd.get(), &st) != 0) return Result<Fd>::failure(failed(what, at.written, errno));
    if (S_ISDIR(st.st_mode)) return Result<Fd>::failure(failed(what, at.written, EISDIR));
    if (!S_ISREG(st.st_mode))
      return Result<Fd>::failure(std::string("couldn't ") + what + " " + at.written.string() +
                                 ": not a regular file");
    if (protected_file(st)) return Result<Fd>::failure(forbidden(at.written));
    // Only now, with the file accepted, does the descriptor go back to blocking mode and the
    // requested truncation take place.
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0 ||
        ((flags & O_TRUNC) && ::ftruncate(fd.get(), 0) != 0))
      return Result<Fd>::failure(failed(what, at.written, errno));
    return fd;
  }

  Answer exists() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = reach("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    struct stat st;
    // A missing target answers false, and so does one whose lookup fails for another reason; only
    // a refused path is an error.
    if (!p->in_folder() || ::fstatat(p->folder.get(), p->name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return json(false);
    if (protected_file(st)) return Answer::failure(forbidden(p->written));
    return json(true);
  }

  // The walk has dealt with links according to `follow`, so the lookup here must not follow one
  // again; with NotLast the link itself is described.
  Answer stat(Follow follow) {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = reach("path", o.value(), follow);
    if (!p) return Answer::failure(p.error());
    if (!p->in_folder()) return Answer::failure(failed("stat", p->written, p->stopped));
    struct stat st;
    if (::fstatat(p->folder.get(), p->name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return Answer::failure(failed("stat", p->written, errno));
    if (protected_file(st)) return Answer::failure(forbidden(p->written));
    return info_of(st);
  }

  Answer mkdir() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto recursive = flag(call_, o.value(), "recursive");
    if (!recursive) return Answer::failure(recursive.error());
    auto p = reach("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    // Without "recursive" the parent must exist, and a folder already there is an error. With it,
    // in_folder() is not required, since the missing parts are what gets created.
    if (!recursive.value().value_or(false)) {
      if (!p->in_folder())
        return Answer::failure(failed("create the folder", p->written, p->stopped));
      if (::mkdirat(p->folder.get(), p->name(), 0777) != 0)
        return Answer::failure(failed("create the folder", p->written, errno));
      return json(nullptr);
    }
    // Each missing folder is made inside the one before and entered without following a link.
    Fd folder = std::move(p->folder);
    for (const auto& part : p->rest) {
      if (part == ".") break;
      // A folder that already exists is fine here, whether it was there before or another process
      // has just made it.
      if (::mkdirat(folder.get(), part.c_str(), 0777) != 0 && errno != EEXIST)
        return Answer::failure(failed("create the folder", p->written, errno));
      // If the name belongs to a file or a link, this open fails with ENOTDIR, which is reported
      // as "already exists" because something else holds the name.
      Fd inner(::openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!inner)
        return Answer::failure(
            failed("create the folder", p->written, errno == ENOTDIR ? EEXIST : errno));
      folder = std::move(inner);
    }
    return json(nullptr);
  }

  Answer read_dir() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = reach("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    if (!p->in_folder()) return Answer::failure(failed("read the folder", p->written, p->stopped));
    int fd = ::openat(p->folder.get(), p->name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Answer::failure(failed("read the folder", p->written, errno));
    DIR* dir = ::fdopendir(fd);
    // On success the directory stream owns the descriptor and closedir closes it; on failure it is
    // still ours. The error is saved first because close may change errno.
    if (!dir) {
      int e = errno;
      ::close(fd);
      return Answer::failure(failed("read the folder", p->written, e));
    }
    json out = json::array();
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before the first call and again after each entry, because the fstatat in between may
    // set it.
    errno = 0;
    while (auto* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      // An entry that vanishes before it can be looked at keeps type 0 and is listed with all
      // three flags false.
      mode_t type = 0;
      if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) type = st.st_mode;
      out.push_back({{"name", name},
                     {"isDirectory", S_ISDIR(type)},
                     {"isFile", S_ISREG(type)},
                     {"isSymlink", S_ISLNK(type)}});
      errno = 0;
    }
    int e = errno;
    ::closedir(dir);
    if (e) return Answer::failure(failed("read the folder", p->written, e));
    return out;
  }

  Answer read_file() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = reach("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    auto fd = open_file(p.value(), O_RDONLY, "read");
    if (!fd) return Answer::failure(fd.error());
    struct stat st;
    Bytes data;
    // The size only saves reallocations; the loop reads to the end of the file whatever the size
    // was, so a file that grows or reports zero is still read.
    if (::fstat(fd->get(), &st) == 0 && st.st_size > 0)
      data.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
      ssize_t n = ::read(fd->get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Answer::failure(failed("read", p->written, errno));
      if (n == 0) break;
      data.insert(data.end(), buf, buf + n);
    }
    // Set even for an empty file, so an empty result differs from no result.
    bytes_ = std::move(data);
    return json(nullptr);  // the answer is the bytes
  }

  // Many small text files in one call: each path is judged and opened as `read_text_file` would,
  // and each answers on its own, so one unreadable file never fails the batch. A file whose size
  // and modification time match what the caller already holds is not read again. The call as a
  // whole is bounded, so one answer never holds more than the process can hand the page at once.
  Answer read_text_files() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto limit = maybe_number(call_, o.value(), "maxBytes");
    if (!limit) return Answer::failure(limit.error());
    // Without a limit this is larger than a file could plausibly be, so the size test in read_one
    // lets files through.
    const double max_bytes = limit.value().value_or(1e18);
    const json list = args_.value("paths", json());
    if (!list.is_array())
      return Answer::failure(invalid("paths", call_, "expected a list of paths"));
    // Maps a path, spelled exactly as in "paths", to the size and time the caller holds; a path
    // without an entry is simply read.
    const json known = args_.value("known", json::object());
    if (!known.is_object())
      return Answer::failure(invalid("known", call_, "expected sizes and times by path"));
    if (list.size() > kMaxBatchPaths)
      return Answer::failure(invalid("paths", call_,
                                     "at most " + std::to_string(kMaxBatchPaths) +
                                         " paths in one call; ask for the rest in another"));
    json out = json::array();
    // The budget is shared: read_one takes it by reference and lowers it by what it reads. With 64
    // MiB at the start, a 10 MiB file leaves 54 MiB for the rest.
    std::uint64_t left = kMaxBatchBytes;
    for (const auto& item : list) {
      if (!item.is_string())
        return Answer::failure(invalid("paths", call_, "expected a list of paths"));
      const std::string written = item.get<std::string>();
      // Wraps the single path as an argument object so that place can resolve it like any other.
      // Malformed items fail the whole call, unlike files that cannot be read.
      json one = {{"path", written}};
      auto p = place(app_, call_, one, "path", o.value());
      if (!p) return Answer::failure(p.error());
      auto read = read_one(p.value(), known.value(written, json()), max_bytes, left);
      if (!read)
        return Answer::failure("couldn't read the files: more than " +
                               std::to_string(kMaxBatchBytes >> 20) +
                               " MiB of text in one call; read fewer at a time");
      out.push_back(std::move(*read));
    }
    return out;
  }

  // One file of a batch; nothing when its text would take the batch past what is `left`.
  std::optional<json> read_one(const stdfs::path& path, const json& known, double max_bytes,
                               std::uint64_t& left) {
    // Refusals and read errors come back as an object with "error", so the batch goes on; an empty
    // optional is kept for the exhausted budget, which ends it.
    auto walked = resolve(path, Follow::All);
    if (!walked || !fs_.scope().permits(walked->written, walked->real))
      return json{{"error", forbidden(path)}};
    if (!walked->in_folder()) return json{{"error", failed("read", path, walked->stopped)}};
    struct stat st;
    if (::fstatat(walked->folder.get(), walked->name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return json{{"error", failed("read", path, errno)}};
    if (protected_file(st)) return json{{"error", forbidden(path)}};
    json info = {{"isDirectory", S_ISDIR(st.st_mode)},
                 {"size", static_cast<std::uint64_t>(st.st_size)},
                 {"mtime", millis(st.st_mtim)}};
    // A folder, a special file or a file over the limit answers with its details but no "text", so
    // the caller can see why.
    if (!S_ISREG(st.st_mode) || static_cast<double>(st.st_size) > max_bytes) return info;
    // A missing size counts as -1, which no file has, so an incomplete entry never matches.
    // Numbers are compared as doubles, the form in which page numbers arrive.
    if (known.is_object() && known.value("size", -1.0) == info["size"].get<double>() &&
        known.value("mtime", -1.0) == info["mtime"].get<double>()) {
      info["same"] = true;
      return info;
    }
    // Checked before opening, so a file known to be too large costs no reading; unchanged files
    // returned above use none of the budget.
    if (static_cast<std::uint64_t>(st.st_size) > left) return std::nullopt;
    auto fd = open_file(walked.value(), O_RDONLY, "read");
    if (!fd) return json{{"error", fd.error()}};
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd->get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return json{{"error", failed("read", path, errno)}};
      if (n == 0) break;
      text.append(buf, static_cast<std::size_t>(n));
      // A file that grew since it was looked at counts as what was read.
      if (text.size() > left) return std::nullopt;
    }
    // Counts the bytes read, not the converted text, which can be longer: one bad byte becomes
    // three.
    left -= text.size();
    info["text"] = well_formed(text);
    return info;
  }

  // Turns the page's flags into open(2) flags. `whole_file` sets the defaults: with no flags,
  // write_file gets O_WRONLY | O_CREAT | O_TRUNC, while open gets O_RDONLY. An explicit flag
  // overrides its default.
  Result<int> open_flags(const json& o, bool whole_file) {
    auto get = [&](const char* key) { return flag(call_, o, key); };
    auto read = get("read"), write = get("write"), append = get("append"),
         truncate = get("truncate"), create = get("create"), create_new = get("createNew");
    for (auto* f : {&read, &write, &append, &truncate, &create, &create_new})
      if (!*f) return Result<int>::failure(f->error());
    bool r = read.value().value_or(false), w = write.value().value_or(whole_file),
         a = append.value().value_or(false);
    if (!r && !w && !a) r = true;
    int flags = O_CLOEXEC;
    flags |= (w || a) ? (r ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (a) flags |= O_APPEND;
    // Appending switches off the default truncation, since it would wipe what is to be added to;
    // an explicit "truncate" still counts.
    if (truncate.value().value_or(whole_file && !a)) flags |= O_TRUNC;
    if (create.value().value_or(whole_file)) flags |= O_CREAT;
    // O_EXCL makes the open fail when the name exists, and O_CREAT is added because it has no such
    // meaning without it.
    if (create_new.value().value_or(false)) flags |= O_CREAT | O_EXCL;
    return flags;
  }

  Answer open() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = reach("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    auto flags = open_flags(o.value(), false);
    if (!flags) return Answer::failure(flags.error());
    auto fd = open_file(p.value(), flags.value(), "open");
    if (!fd) return Answer::failure(fd.error());
    // release hands the descriptor to the handle, so the local Fd no longer closes it. The page
    // gets a resource id, filed under its window's label.
    return json(app_.resources().add(call_.label, std::make_shared<FileHandle>(fd->release())));
  }

  Answer write() {
    auto rid = number(call_, args_, "rid");
    if (!rid) return Answer::failure(rid.error());
    auto* data = std::get_if<Bytes>(&call_.payload);
    if (!data) return Answer::failure(invalid("data", call_, "expected a byte payload"));
    // The lookup uses the caller's label, the same one open filed the handle under, and the type
    // FileHandle, so an id of another kind of resource is answered as not found.
    auto file = app_.resources().get_as<FileHandle>(call_.label, rid.value());
    if (!file) return Answer::failure("resource not found");
    auto n = file->write(*data);
    if (!n) return Answer::failure(n.error());
    return json(n.value());
  }

  // Text comes in the "data" argument and bytes in the payload; from there both take the same path
  // as a pointer and a size. Both sources outlive the write, as `chars` is local and the payload
  // belongs to the call.
  Answer write_file(bool text) {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    std::string chars;
    const Bytes* bytes = nullptr;
    if (text) {
      auto t = plugins::text(call_, args_, "data");
      if (!t) return Answer::failure(t.error());
      chars = std::move(t.value());
    } else {
      bytes = std::get_if<Bytes>(&call_.payload);
      if (!bytes) return Answer::failure(invalid("data", call_, "expected a byte payload"));
    }
    auto p = reach("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    auto flags = open_flags(o.value(), true);
    if (!flags) return Answer::failure(flags.error());
    const std::uint8_t* data =
        text ? reinterpret_cast<const std::uint8_t*>(chars.data()) : bytes->data();
    std::size_t size = text ? chars.size() : bytes->size();
    // A whole-file write goes through a hidden sibling and a rename, so a crash or a full disk
    // never leaves half a file where a whole one was.
    bool whole = (flags.value() & O_TRUNC) && !(flags.value() & (O_APPEND | O_EXCL));
    if (whole) return write_replacing(p.value(), data, size);
    auto fd = open_file(p.value(), flags.value(), "write");
    if (!fd) return Answer::failure(fd.error());
    Status s = write_all(fd->get(), data, size);
    // Closed by hand because close can report a write error that the Fd's own destructor would
    // have nowhere to report.
    int closed = ::close(fd->release());
    if (!s) return Answer::failure("couldn't write " + p->written.string() + ": " + s.error());
    if (closed != 0) return Answer::failure(failed("write", p->written, errno));
    return json(nullptr);
  }

  // Order matters: write the temporary file, set its mode, flush it to disk, close it, then rename
  // it over the target. Renaming earlier could put an incomplete file under the real name.
  Answer write_replacing(const Place& at, const std::uint8_t* data, std::size_t size) {
    const stdfs::path& target = at.written;
    if (!at.in_folder()) return Answer::failure(failed("write", target, at.stopped));
    // Only the name is kept, since the file is created through the same folder descriptor as the
    // target; being in one folder also keeps the rename within one file system.
    std::string temp = temporary_sibling(target).filename().string();
    int folder = at.folder.get();
    // A replaced file keeps its permission bits; a new one gets what a direct create would.
    struct stat existing {};
    bool replacing = ::fstatat(folder, at.name(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISREG(existing.st_mode);
    if (replacing && protected_file(existing)) return Answer::failure(forbidden(target));
    // O_EXCL refuses a name already taken. When replacing, the new file is open to its owner alone
    // until the old mode is copied, so private contents are not readable by others meanwhile.
    int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      replacing ? 0600 : 0666);
    if (fd < 0) return Answer::failure(failed("write", target, errno));
    Status s = write_all(fd, data, size);
    // Each step runs only if the one before succeeded, so errno still belongs to the first failure
    // when it is saved on the next line.
    bool ok = s && (!replacing || ::fchmod(fd, existing.st_mode & 07777) == 0) && ::fsync(fd) == 0;
    int saved = errno;
    // A failed close counts as a failed write, but an earlier error keeps its own number.
    if (::close(fd) != 0 && ok) ok = false, saved = errno;
    // On failure the temporary file is removed and the target stays as it was. If `ok` still holds
    // here, the rename is what failed, so its errno is the one to report.
    if (!ok || ::renameat(folder, temp.c_str(), folder, at.name()) != 0) {
      if (ok) saved = errno;
      ::unlinkat(folder, temp.c_str(), 0);
      if (!s) return Answer::failure("couldn't write " + target.string() + ": " + s.error());
      return Answer::failure(failed("write", target, saved));
    }
    return json(nullptr);
  }

  // Walks everything below a folder with one cursor per side; `judge` answers a refusal or "".
  Answer walk_below(const Place& at, const char* what, std::vector<Matcher::Cursor> cursors,
                    const Matcher& m, Order order,
                    const std::function<std::string(int, const std::string&, const struct stat&,
                                                    const std::vector<Matcher::Cursor>&,
                                                    const std::string&)>& judge) {
    Fd folder(
        ::openat(at.folder.get(), at.name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return Answer::failure(failed(what, at.written, errno));
    // Keeps the judge's own message apart from the walk's errors: a refusal is returned word for
    // word, while a failure to read a folder gets the "couldn't ..." wording.
    std::string refused;
    Status s =
        each_below(folder.get(), m, std::move(cursors), order,
                   [&](int in, const std::string& name, const struct stat& st,
                       const std::vector<Matcher::Cursor>& c, const std::string& below) -> Status {
                     refused = judge(in, name, st, c, at.written.string() + below + "/" + name);
                     return refused.empty() ? Status() : Status::failure(refused);
                   });
    if (!refused.empty()) return Answer::failure(refused);
    if (!s)
      return Answer::failure("couldn't " + std::string(what) + " " + at.written.string() + ": " +
                             s.error());
    return json(nullptr);
  }

  Answer rename() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    // With NotLast, a link at the end of either path is itself moved or replaced, not the file it
    // points to.
    auto from = reach("oldPath", o.value(), Follow::NotLast, "oldPathBaseDir");
    if (!from) return Answer::failure(from.error());
    auto to = reach("newPath", o.value(), Follow::NotLast, "newPathBaseDir");
    if (!to) return Answer::failure(to.error());
    if (!from->in_folder()) return Answer::failure(failed("rename", from->written, from->stopped));
    if (!to->in_folder()) return Answer::failure(failed("rename", from->written, to->stopped));
    // A folder carries everything in it along: no entry may come within reach or fall out of it
    // by the move (a denied file renamed to an allowed name, a file planted at a denied one).
    struct stat st;
    if (::fstatat(from->folder.get(), from->name(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode)) {
      // One matcher serves the whole walk, with two cursors per entry: c[0] follows its present
      // path and c[1] the path it would have after the move.
      Matcher m = fs_.scope().matcher();
      auto moved = walk_below(
          from.value(), "rename", {m.at(from->written, from->real), m.at(to->written, to->real)}, m,
          Order::FoldersFirst,
          [&](int, const std::string&, const struct stat&, const std::vector<Matcher::Cursor>& c,
              const std::string& path) {
            // Only a difference matters: an entry allowed on both sides or denied on both may
            // move, while one allowed here and denied there, or the reverse, stops the rename.
            return m.allowed(c[0]) == m.allowed(c[1]) ? std::string() : forbidden(path);
          });
      if (!moved) return moved;
    }
    if (::renameat(from->folder.get(), from->name(), to->folder.get(), to->name()) != 0)
      return Answer::failure(failed("rename", from->written, errno));
    return json(nullptr);
  }

  Answer remove() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto recursive = flag(call_, o.value(), "recursive");
    if (!recursive) return Answer::failure(recursive.error());
    auto p = reach("path", o.value(), Follow::NotLast);
    if (!p) return Answer::failure(p.error());
    if (!p->in_folder()) return Answer::failure(failed("remove", p->written, p->stopped));
    int folder = p->folder.get();
    struct stat st;
    if (::fstatat(folder, p->name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return Answer::failure(failed("remove", p->written, errno));
    if (S_ISDIR(st.st_mode) && recursive.value().value_or(false)) {
      // Everything is judged before anything goes, and judged again as it goes.
      Matcher m = fs_.scope().matcher();
      auto judge = [&](const std::vector<Matcher::Cursor>& c, const std::string& path) {
        return m.allowed(c[0]) ? std::string() : forbidden(path);
      };
      // This pass deletes nothing, so a denied entry deep in the tree refuses the removal while
      // the tree is still complete.
      auto checked = walk_below(
          p.value(), "remove", {m.at(p->written, p->real)}, m, Order::FoldersFirst,
          [&](int, const std::string&, const struct stat&, const std::vector<Matcher::Cursor>& c,
              const std::string& path) { return judge(c, path); });
      if (!checked) return checked;
      std::string gone_wrong;
      // Folders come last because a folder can only be removed once empty. An error in this pass
      // stops it, and what has already been removed stays gone.
      auto removed = walk_below(
          p.value(), "remove", {m.at(p->written, p->real)}, m, Order::FoldersLast,
          [&](int in, const std::string& name, const struct stat& entry,
              const std::vector<Matcher::Cursor>& c, const std::string& path) {
            if (auto refused = judge(c, path); !refused.empty()) return refused;
            // An entry that somebody else removed in the meantime is not an error, since it is
            // gone as wanted.
            if (::unlinkat(in, name.c_str(), S_ISDIR(entry.st_mode) ? AT_REMOVEDIR : 0) != 0 &&
                errno != ENOENT)
              return failed("remove", path, errno);
            return std::string();
          });
      if (!removed) return removed;
    }
    // Removes the named entry itself. Without "recursive" a folder that still has contents fails
    // here with the system's error; a link goes without its target being touched.
    if (::unlinkat(folder, p->name(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0)
      return Answer::failure(failed("remove", p->written, errno));
    return json(nullptr);
  }

  Answer unwatch() {
    auto rid = number(call_, args_, "rid");
    if (!rid) return Answer::failure(rid.error());
    // Closing under the caller's label means an id filed under another window is answered as not
    // found.
    if (!app_.resources().close(call_.label, rid.value()))
      return Answer::failure("resource not found");
    return json(nullptr);
  }

 public:
  /// What a read brought back.
  std::optional<Bytes> take_bytes() { return std::move(bytes_); }

 private:
  // Filled by read_file alone; other operations leave it without a value.
  std::optional<Bytes> bytes_;
  FsPlugin& fs_;
  App& app_;
  Invoke& call_;
  json args_;
};

}  // namespace

// Runs one operation. `bytes` is overwritten in either case and has a value only after a
// successful read_file or read_text_file, when the JSON answer is null and the bytes are the
// result.
Result<json> file_operation(FsPlugin& fs, App& app, Invoke& call, const std::string& operation,
                            std::optional<Bytes>& bytes) {
  Op op(fs, app, call);
  auto answer = op.run(operation);
  bytes = op.take_bytes();
  return answer;
}

}  // namespace shell::plugins::fs
