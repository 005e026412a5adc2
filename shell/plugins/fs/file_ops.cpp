#include "file_ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>

#include "../args.hpp"
#include "../atomic_file.hpp"

namespace shell::plugins::fs {

std::string forbidden(const stdfs::path& path) { return "forbidden path: " + path.string(); }

Result<stdfs::path> place(const App& app, const Invoke& call, const json& args, const char* key,
                          const json& opts, const char* base_key) {
  auto text = plugins::text(call, args, key);
  if (!text) return Result<stdfs::path>::failure(text.error());
  std::string path = text.value();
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
  auto normal = normalise(path);
  if (!normal) return Result<stdfs::path>::failure(invalid(key, call, "expected a path"));
  return *normal;
}

namespace {

using Answer = Result<json>;

std::string reason(int error) { return std::strerror(error); }

std::string failed(const char* what, const stdfs::path& path, int error) {
  return std::string("couldn't ") + what + " " + path.string() + ": " + reason(error);
}

double millis(const struct timespec& t) {
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec / 1000000);
}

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
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() override { close(); }
  void close() override {
    std::lock_guard lock(lock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  Result<std::size_t> write(const Bytes& data) {
    std::lock_guard lock(lock_);
    if (fd_ < 0) return Result<std::size_t>::failure("the file is closed");
    std::size_t done = 0;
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

// Every entry below a folder, not following links, for operations that touch all of them.
std::vector<stdfs::path> everything_below(const stdfs::path& folder) {
  std::vector<stdfs::path> out;
  std::error_code ec;
  for (stdfs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path());
  return out;
}

class Op {
 public:
  Op(FsPlugin& fs, App& app, Invoke& call)
      : fs_(fs), app_(app), call_(call), args_(arguments(call)) {}

  Answer run(const std::string& op) {
    if (op == "exists") return exists();
    if (op == "stat") return stat(Follow::All);
    if (op == "lstat") return stat(Follow::NotLast);
    if (op == "mkdir") return mkdir();
    if (op == "read_dir") return read_dir();
    if (op == "read_file" || op == "read_text_file") return read_file();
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

  Result<stdfs::path> path_in_scope(const char* key, const json& o, Follow follow,
                                    const char* base_key = "baseDir") {
    auto p = place(app_, call_, args_, key, o, base_key);
    if (!p) return p;
    if (!fs_.scope().allows(p.value(), follow))
      return Result<stdfs::path>::failure(forbidden(p.value()));
    return p;
  }

  Answer exists() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = path_in_scope("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    struct stat st;
    return json(::stat(p.value().c_str(), &st) == 0);
  }

  Answer stat(Follow follow) {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = path_in_scope("path", o.value(), follow);
    if (!p) return Answer::failure(p.error());
    struct stat st;
    int rc =
        follow == Follow::All ? ::stat(p.value().c_str(), &st) : ::lstat(p.value().c_str(), &st);
    if (rc != 0) return Answer::failure(failed("stat", p.value(), errno));
    return info_of(st);
  }

  Answer mkdir() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto recursive = flag(call_, o.value(), "recursive");
    if (!recursive) return Answer::failure(recursive.error());
    auto p = path_in_scope("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    std::error_code ec;
    if (recursive.value().value_or(false)) {
      stdfs::create_directories(p.value(), ec);
    } else if (!stdfs::create_directory(p.value(), ec) && !ec) {
      return Answer::failure(failed("create the folder", p.value(), EEXIST));
    }
    if (ec) return Answer::failure(failed("create the folder", p.value(), ec.value()));
    return json(nullptr);
  }

  Answer read_dir() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = path_in_scope("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    std::error_code ec;
    stdfs::directory_iterator it(p.value(), ec);
    if (ec) return Answer::failure(failed("read the folder", p.value(), ec.value()));
    json out = json::array();
    for (stdfs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) return Answer::failure(failed("read the folder", p.value(), ec.value()));
      auto type = it->symlink_status(ec).type();
      out.push_back({{"name", it->path().filename().string()},
                     {"isDirectory", type == stdfs::file_type::directory},
                     {"isFile", type == stdfs::file_type::regular},
                     {"isSymlink", type == stdfs::file_type::symlink}});
    }
    return out;
  }

  Answer read_file() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = path_in_scope("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    int fd = ::open(p.value().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Answer::failure(failed("read", p.value(), errno));
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return Answer::failure(failed("read", p.value(), EISDIR));
    }
    Bytes data;
    data.reserve(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
    std::uint8_t buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int e = errno;
        ::close(fd);
        return Answer::failure(failed("read", p.value(), e));
      }
      if (n == 0) break;
      data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    bytes_ = std::move(data);
    return json(nullptr);  // the answer is the bytes
  }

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
    if (truncate.value().value_or(whole_file && !a)) flags |= O_TRUNC;
    if (create.value().value_or(whole_file)) flags |= O_CREAT;
    if (create_new.value().value_or(false)) flags |= O_CREAT | O_EXCL;
    return flags;
  }

  Answer open() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto p = path_in_scope("path", o.value(), Follow::All);
    if (!p) return Answer::failure(p.error());
    auto flags = open_flags(o.value(), false);
    if (!flags) return Answer::failure(flags.error());
    int fd = ::open(p.value().c_str(), flags.value(), 0666);
    if (fd < 0) return Answer::failure(failed("open", p.value(), errno));
    return json(app_.resources().add(call_.label, std::make_shared<FileHandle>(fd)));
  }

  Answer write() {
    auto rid = number(call_, args_, "rid");
    if (!rid) return Answer::failure(rid.error());
    auto* data = std::get_if<Bytes>(&call_.payload);
    if (!data) return Answer::failure(invalid("data", call_, "expected a byte payload"));
    auto file = app_.resources().get_as<FileHandle>(call_.label, rid.value());
    if (!file) return Answer::failure("resource not found");
    auto n = file->write(*data);
    if (!n) return Answer::failure(n.error());
    return json(n.value());
  }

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
    auto p = path_in_scope("path", o.value(), Follow::All);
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
    int fd = ::open(p.value().c_str(), flags.value(), 0666);
    if (fd < 0) return Answer::failure(failed("write", p.value(), errno));
    Status s = write_all(fd, data, size);
    int closed = ::close(fd);
    if (!s) return Answer::failure("couldn't write " + p.value().string() + ": " + s.error());
    if (closed != 0) return Answer::failure(failed("write", p.value(), errno));
    return json(nullptr);
  }

  Answer write_replacing(const stdfs::path& target, const std::uint8_t* data, std::size_t size) {
    stdfs::path temp = temporary_sibling(target);
    // A replaced file keeps its permission bits; a new one gets what a direct create would.
    struct stat existing {};
    bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd < 0) return Answer::failure(failed("write", target, errno));
    Status s = write_all(fd, data, size);
    bool ok = s && (!replacing || ::fchmod(fd, existing.st_mode & 07777) == 0) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) ok = false, saved = errno;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
      if (ok) saved = errno;
      ::unlink(temp.c_str());
      if (!s) return Answer::failure("couldn't write " + target.string() + ": " + s.error());
      return Answer::failure(failed("write", target, saved));
    }
    return json(nullptr);
  }

  Answer rename() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto from = path_in_scope("oldPath", o.value(), Follow::NotLast, "oldPathBaseDir");
    if (!from) return Answer::failure(from.error());
    auto to = path_in_scope("newPath", o.value(), Follow::NotLast, "newPathBaseDir");
    if (!to) return Answer::failure(to.error());
    // A folder carries everything in it along: no entry may come within reach or fall out of it
    // by the move (a denied file renamed to an allowed name, a file planted at a denied one).
    std::error_code ec;
    if (stdfs::is_directory(stdfs::symlink_status(from.value(), ec))) {
      for (const auto& entry : everything_below(from.value())) {
        auto moved = to.value() / entry.lexically_relative(from.value());
        if (fs_.scope().allows(entry, Follow::NotLast) !=
            fs_.scope().allows(moved, Follow::NotLast))
          return Answer::failure(forbidden(entry));
      }
    }
    if (::rename(from.value().c_str(), to.value().c_str()) != 0)
      return Answer::failure(failed("rename", from.value(), errno));
    return json(nullptr);
  }

  Answer remove() {
    auto o = opts();
    if (!o) return Answer::failure(o.error());
    auto recursive = flag(call_, o.value(), "recursive");
    if (!recursive) return Answer::failure(recursive.error());
    auto p = path_in_scope("path", o.value(), Follow::NotLast);
    if (!p) return Answer::failure(p.error());
    std::error_code ec;
    auto status = stdfs::symlink_status(p.value(), ec);
    if (ec) return Answer::failure(failed("remove", p.value(), ec.value()));
    if (!stdfs::is_directory(status)) {
      if (::unlink(p.value().c_str()) != 0)
        return Answer::failure(failed("remove", p.value(), errno));
      return json(nullptr);
    }
    if (!recursive.value().value_or(false)) {
      if (::rmdir(p.value().c_str()) != 0)
        return Answer::failure(failed("remove", p.value(), errno));
      return json(nullptr);
    }
    for (const auto& entry : everything_below(p.value()))
      if (!fs_.scope().allows(entry, Follow::NotLast)) return Answer::failure(forbidden(entry));
    stdfs::remove_all(p.value(), ec);
    if (ec) return Answer::failure(failed("remove", p.value(), ec.value()));
    return json(nullptr);
  }

  Answer unwatch() {
    auto rid = number(call_, args_, "rid");
    if (!rid) return Answer::failure(rid.error());
    if (!app_.resources().close(call_.label, rid.value()))
      return Answer::failure("resource not found");
    return json(nullptr);
  }

 public:
  /// What a read brought back.
  std::optional<Bytes> take_bytes() { return std::move(bytes_); }

 private:
  std::optional<Bytes> bytes_;
  FsPlugin& fs_;
  App& app_;
  Invoke& call_;
  json args_;
};

}  // namespace

Result<json> file_operation(FsPlugin& fs, App& app, Invoke& call, const std::string& operation,
                            std::optional<Bytes>& bytes) {
  Op op(fs, app, call);
  auto answer = op.run(operation);
  bytes = op.take_bytes();
  return answer;
}

}  // namespace shell::plugins::fs
