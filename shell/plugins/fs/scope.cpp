/*
 * Decides whether an absolute path may be touched, by matching it against deny, allow and grant
 * patterns. allows() normalises the path, finds its real location and has a Matcher judge both
 * forms. A pattern is matched by advancing a set of positions one component at a time, so a tree
 * walk can extend a folder's cursor instead of starting again at the root. The allow and deny
 * lists stay fixed after construction, while grants and listeners change at run time, each under
 * its own lock.
 */
#include "scope.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>

#include "../../log.hpp"

namespace shell::plugins::fs {
namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit on links in one lookup

bool dotted(const std::string& component) { return !component.empty() && component[0] == '.'; }

// `*` matches any run inside one component; a leading dot must be written.
bool glob(const std::string& pattern, const std::string& name) {
  if (dotted(name) && !dotted(pattern)) return false;
  std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      // On a mismatch the latest star takes one more character and matching resumes after it.
      // `a*c` on `abcbc` first matches the `c` at index 2, runs out of pattern with text left, and
      // retries from here until the final `c` ends both. Earlier stars need no retry, since the
      // latest one can absorb whatever they could.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Empty pieces are dropped, so "/a//b/" gives "a", "b", and both "" and "/" give an empty list.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto slash = text.find('/', start);
    if (slash == std::string::npos) slash = text.size();
    if (slash > start) out.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

stdfs::path join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? stdfs::path("/") : stdfs::path(out);
}

}  // namespace

std::optional<stdfs::path> normalise(const std::string& path) {
  // A NUL ends the name for the system, so the scope would judge one path and the call reach
  // another.
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
  std::vector<std::string> kept;
  for (auto& part : split(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // A `..` at the root is ignored, as the system does: "/../a" becomes "/a", and "/a/b/../c/"
      // becomes "/a/c".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(part));
  }
  return join(kept);
}

std::vector<std::string> components(const stdfs::path& absolute) {
  return split(absolute.string());
}

std::optional<stdfs::path> real_location(const stdfs::path& absolute, Follow follow) {
  std::deque<std::string> todo;
  for (auto& c : components(absolute)) todo.push_back(std::move(c));
  std::string last;
  // The last component is set aside and put back unresolved at the end, so only the folders
  // leading to it are followed.
  if (follow == Follow::NotLast && !todo.empty()) {
    last = todo.back();
    todo.pop_back();
  }
  std::vector<std::string> done;  // the real folders so far
  int links = 0;
  bool missing = false;  // past the first component that does not exist
  while (!todo.empty()) {
    std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == "." || part.empty()) continue;
    if (part == "..") {
      if (!done.empty()) done.pop_back();
      continue;
    }
    done.push_back(part);
    if (missing) continue;
    std::string here = join(done).string();
    struct stat st;
    if (::lstat(here.c_str(), &st) != 0) {
      missing = true;  // nothing below a missing folder can be a link yet
      continue;
    }
    if (!S_ISLNK(st.st_mode)) continue;
    if (++links > kMaxLinks) return std::nullopt;
    // Some links, such as those in /proc, report a size of 0, so a fixed size is used for them.
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(here.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    done.pop_back();
    if (!target.empty() && target[0] == '/') done.clear();
    auto parts = split(target);
    todo.insert(todo.begin(), parts.begin(), parts.end());
  }
  if (!last.empty()) done.push_back(last);
  return join(done);
}

Pattern Pattern::parse(const stdfs::path& base, const std::string& rest) {
  Pattern p;
  // Base components stay literal even if a folder name contains `*`; only `rest` can bring in
  // wildcards.
  for (auto& c : components(base)) p.parts_.push_back({Part::Literal, std::move(c)});
  for (auto& c : split(rest)) {
    if (c == "**")
      p.parts_.push_back({Part::Any, ""});
    else if (c.find('*') != std::string::npos)
      p.parts_.push_back({Part::Glob, std::move(c)});
    else
      p.parts_.push_back({Part::Literal, std::move(c)});
  }
  return p;
}

Pattern Pattern::literal(const stdfs::path& path, bool with_contents) {
  // The whole path is passed as the base, so a `*` in a picked file's name matches just itself.
  // The added `**` matches the folder itself and what lies below, except where a component under
  // it begins with a dot.
  Pattern p = parse(path, "");
  if (with_contents) p.parts_.push_back({Part::Any, ""});
  return p;
}

bool Pattern::matches(const std::vector<std::string>& c) const {
  Positions at = start();
  for (const auto& part : c) {
    at = step(at, part);
    if (at.empty()) return false;
  }
  return accepts(at);
}

// Keeps the positions sorted and free of duplicates, which accepts() relies on when it looks at
// the last one alone. Finding a position already present ends the loop, because the ones reachable
// from it were added with it.
void Pattern::reach(Positions& into, std::size_t p) const {
  // A `**` matches no component too, so the part after it is reached at once.
  for (;;) {
    auto pos = static_cast<std::uint16_t>(p);
    auto it = std::lower_bound(into.begin(), into.end(), pos);
    if (it != into.end() && *it == pos) return;
    into.insert(it, pos);
    if (p == parts_.size() || parts_[p].kind != Part::Any) return;
    ++p;
  }
}

Pattern::Positions Pattern::start() const {
  Positions at;
  reach(at, 0);
  return at;
}

Pattern::Positions Pattern::step(const Positions& at, const std::string& component) const {
  Positions next;
  for (auto p : at) {
    if (p == parts_.size()) continue;
    const Part& part = parts_[p];
    switch (part.kind) {
      case Part::Literal:
        if (component == part.text) reach(next, p + 1u);
        break;
      case Part::Glob:
        if (glob(part.text, component)) reach(next, p + 1u);
        break;
      case Part::Any:
        if (!dotted(component)) reach(next, p);
        break;
    }
  }
  return next;
}

// A wholly literal pattern needs one stat. Otherwise the tree below its literal head is searched
// on disk, so the cost grows with the folders the pattern can reach.
bool Pattern::names_file(dev_t device, ino_t inode) const {
  std::vector<std::string> head;
  std::size_t n = 0;
  while (n < parts_.size() && parts_[n].kind == Part::Literal) head.push_back(parts_[n++].text);
  struct stat st;
  std::string top = join(head).string();
  if (n == parts_.size())
    return ::stat(top.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device &&
           st.st_ino == inode;
  // Brings the positions to where the head ends, so the search starts from the first wildcard
  // part.
  Positions at = start();
  for (const auto& h : head) at = step(at, h);
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Only the folders the pattern can still match below are entered.
  std::function<bool(int, const Positions&)> search = [&](int folder, const Positions& here) {
    // The stream takes over the descriptor, and closedir() releases both; only when fdopendir()
    // fails must it be closed by hand.
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
      ::close(folder);
      return false;
    }
    bool found = false;
    while (auto* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      auto next = step(here, name);
      if (next.empty()) continue;
      // `st` is shared by all levels of the recursion, so it must be read before descending into a
      // subfolder.
      if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISREG(st.st_mode) && accepts(next) && st.st_dev == device && st.st_ino == inode) {
        found = true;
        break;
      }
      if (!S_ISDIR(st.st_mode)) continue;
      // O_NOFOLLOW covers an entry replaced by a link after the check above; the open then fails
      // and the entry is passed over.
      int sub =
          ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0 && search(sub, next)) {
        found = true;
        break;
      }
    }
    ::closedir(dir);
    return found;
  };
  return search(fd, at);
}

std::optional<Pattern> Pattern::resolved() const {
  std::vector<std::string> head;
  std::size_t n = 0;
  while (n < parts_.size() && parts_[n].kind == Part::Literal) head.push_back(parts_[n++].text);
  auto real = real_location(join(head), Follow::All);
  if (!real) return std::nullopt;
  auto real_parts = components(*real);
  if (real_parts == head) return std::nullopt;
  Pattern out;
  for (auto& c : real_parts) out.parts_.push_back({Part::Literal, std::move(c)});
  out.parts_.insert(out.parts_.end(), parts_.begin() + static_cast<std::ptrdiff_t>(n),
                    parts_.end());
  return out;
}

std::string Pattern::text() const {
  std::string out;
  for (const auto& p : parts_) out += "/" + (p.kind == Part::Any ? std::string("**") : p.text);
  return out.empty() ? "/" : out;
}

Scope::Scope(const json& entries, const Variables& vars) {
  auto read = [&](const char* kind, std::vector<Pattern>& into) {
    if (!entries.is_object() || !entries.contains(kind) || !entries[kind].is_array()) return;
    for (const auto& e : entries[kind]) {
      if (!e.is_object() || !e.contains("path") || !e["path"].is_string()) continue;
      std::string text = e["path"];
      const std::pair<const char*, const stdfs::path*> bases[] = {{"$APPDATA", &vars.app_data},
                                                                  {"$APPCONFIG", &vars.app_config},
                                                                  {"$DOCUMENT", &vars.document}};
      bool taken = false;
      for (const auto& [name, base] : bases) {
        std::string var(name);
        if (text.rfind(var, 0) != 0) continue;
        std::string rest = text.substr(var.size());
        if (!rest.empty() && rest[0] != '/') continue;  // $APPDATAX is no variable
        if (base->empty() || !base->is_absolute()) break;
        into.push_back(Pattern::parse(*base, rest));
        taken = true;
        break;
      }
      if (!taken && !text.empty() && text[0] == '/') {
        into.push_back(Pattern::parse("/", text));
        taken = true;
      }
      if (!taken) log::target("shell::fs")->warn("skipped a scope entry it cannot place");
    }
  };
  read("allow", allow_);
  read("deny", deny_);
}

// A path that cannot be normalised, or whose links exceed the limit, is refused.
bool Scope::allows(const stdfs::path& absolute, Follow follow) const {
  auto written = normalise(absolute.string());
  if (!written) return false;
  auto real = real_location(*written, follow);
  if (!real) return false;
  return permits(*written, *real);
}

bool Scope::permits(const stdfs::path& written, const stdfs::path& real) const {
  Matcher m = matcher();
  return m.allowed(m.at(written, real));
}

// Resolved forms are worked out anew on each call, so links changed since the last one are seen.
// That costs disk lookups per pattern, so judge many paths with one Matcher rather than repeated
// allows() calls. The order of the three groups fixes the index ranges that allowed() and
// protected_file() use.
Matcher Scope::matcher() const {
  Matcher m;
  auto add = [&](const std::vector<Pattern>& patterns) {
    for (const auto& p : patterns) {
      m.forms_.push_back(p);
      if (auto r = p.resolved()) m.forms_.push_back(std::move(*r));
    }
  };
  add(deny_);
  m.allow_from_ = m.forms_.size();
  add(allow_);
  m.grant_from_ = m.forms_.size();
  // Only the grants need the lock, as the other two lists do not change after construction.
  std::shared_lock lock(grants_lock_);
  add(granted_);
  return m;
}

// Both cursor lists hold one entry per form, in the order of `forms_`, with an empty entry for a
// form that can no longer match. A cursor is therefore meaningful only with the Matcher that made
// it.
Matcher::Cursor Matcher::at(const stdfs::path& written, const stdfs::path& real) const {
  Cursor c;
  auto walk = [&](const stdfs::path& path, std::vector<Pattern::Positions>& into) {
    const auto parts = components(path);
    for (const auto& form : forms_) {
      Pattern::Positions at = form.start();
      for (const auto& part : parts) {
        if (at.empty()) break;
        at = form.step(at, part);
      }
      into.push_back(std::move(at));
    }
  };
  walk(written, c.written);
  walk(real, c.real);
  return c;
}

// Applying the same name to both forms is right only while the entry is not a followed link; for a
// link's target, start again with at().
Matcher::Cursor Matcher::child(const Cursor& folder, const std::string& name) const {
  Cursor c;
  c.written.reserve(forms_.size());
  c.real.reserve(forms_.size());
  for (std::size_t i = 0; i < forms_.size(); ++i) {
    c.written.push_back(forms_[i].step(folder.written[i], name));
    c.real.push_back(forms_[i].step(folder.real[i], name));
  }
  return c;
}

// The written and real forms may be covered by different patterns. If an allow covers /docs/l and
// l leads to /data/f, a grant for /data/f completes the pair, while a deny on either path refuses
// it.
bool Matcher::allowed(const Cursor& c) const {
  auto hits = [&](std::size_t from, std::size_t to) {
    bool written = false, real = false;
    for (std::size_t i = from; i < to; ++i) {
      written = written || forms_[i].accepts(c.written[i]);
      real = real || forms_[i].accepts(c.real[i]);
    }
    return std::pair{written, real};
  };
  auto [deny_written, deny_real] = hits(0, allow_from_);
  if (deny_written || deny_real) return false;
  auto [allow_written, allow_real] = hits(allow_from_, grant_from_);
  if (allow_written && allow_real) return true;
  auto [grant_written, grant_real] = hits(grant_from_, forms_.size());
  return (allow_written || grant_written) && (allow_real || grant_real);
}

// A hard link has a path of its own that no deny need match, so the file's identity is compared
// instead. Only the deny range is searched.
bool Matcher::protected_file(dev_t device, ino_t inode) const {
  for (std::size_t i = 0; i < allow_from_; ++i)
    if (forms_[i].names_file(device, inode)) return true;
  return false;
}

// Returns true only for a new grant. The path is normalised before the comparison, so "/a/" and
// "/a" count as the same one; the same path with a different `recursive` is a separate grant.
bool Scope::add(const Grant& g) {
  auto path = normalise(g.path);
  if (!path) return false;
  Grant clean{path->string(), g.recursive};
  std::unique_lock lock(grants_lock_);
  for (const auto& held : grants_)
    if (held == clean) return false;
  grants_.push_back(clean);
  granted_.push_back(Pattern::literal(*path, false));
  if (clean.recursive) granted_.push_back(Pattern::literal(*path, true));
  return true;
}

void Scope::grant(Grant g) {
  if (!add(g)) return;
  // The listeners are copied and called with no lock held, so they can call grants(), on_change()
  // or off_change() without deadlock. One removed during this window may still be called once
  // more.
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard lock(listeners_lock_);
    for (const auto& [id, l] : listeners_) listeners.push_back(l);
  }
  for (auto& l : listeners) l();
}

void Scope::restore(const std::vector<Grant>& grants) {
  for (const auto& g : grants) add(g);
}

std::vector<Grant> Scope::grants() const {
  std::shared_lock lock(grants_lock_);
  return grants_;
}

std::uint64_t Scope::on_change(std::function<void()> listener) {
  std::lock_guard lock(listeners_lock_);
  // Ids count up from 1 and are not reused, so a stale id cannot remove a later listener.
  auto id = next_listener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void Scope::off_change(std::uint64_t id) {
  std::lock_guard lock(listeners_lock_);
  listeners_.erase(id);
}

}  // namespace shell::plugins::fs
