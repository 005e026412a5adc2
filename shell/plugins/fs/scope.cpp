#include "scope.hpp"

#include <sys/stat.h>
#include <unistd.h>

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
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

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
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::vector<std::string> kept;
  for (auto& part : split(path)) {
    if (part == ".") continue;
    if (part == "..") {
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
  Pattern p = parse(path, "");
  if (with_contents) p.parts_.push_back({Part::Any, ""});
  return p;
}

bool Pattern::matches(const std::vector<std::string>& c) const { return match_from(0, c, 0); }

bool Pattern::match_from(std::size_t p, const std::vector<std::string>& c, std::size_t i) const {
  if (p == parts_.size()) return i == c.size();
  const Part& part = parts_[p];
  switch (part.kind) {
    case Part::Literal:
      return i < c.size() && c[i] == part.text && match_from(p + 1, c, i + 1);
    case Part::Glob:
      return i < c.size() && glob(part.text, c[i]) && match_from(p + 1, c, i + 1);
    case Part::Any:
      for (std::size_t k = i;; ++k) {
        if (match_from(p + 1, c, k)) return true;
        if (k == c.size() || dotted(c[k])) return false;
      }
  }
  return false;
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

bool Scope::allows(const stdfs::path& absolute, Follow follow) const {
  auto written = normalise(absolute.string());
  if (!written) return false;
  auto real = real_location(*written, follow);
  if (!real) return false;
  const auto lexical = components(*written);
  const auto actual = components(*real);

  auto any = [&](const std::vector<Pattern>& patterns) {
    bool lexical_hit = false, actual_hit = false;
    for (const auto& p : patterns) {
      auto r = p.resolved();
      const Pattern* forms[] = {&p, r ? &*r : nullptr};
      for (const Pattern* form : forms) {
        if (!form) continue;
        lexical_hit = lexical_hit || form->matches(lexical);
        actual_hit = actual_hit || form->matches(actual);
      }
      if (lexical_hit && actual_hit) break;
    }
    return std::pair{lexical_hit, actual_hit};
  };

  auto [deny_lexical, deny_actual] = any(deny_);
  if (deny_lexical || deny_actual) return false;
  auto [allow_lexical, allow_actual] = any(allow_);
  if (allow_lexical && allow_actual) return true;
  std::shared_lock lock(grants_lock_);
  auto [grant_lexical, grant_actual] = any(granted_);
  return (allow_lexical || grant_lexical) && (allow_actual || grant_actual);
}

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
  auto id = next_listener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void Scope::off_change(std::uint64_t id) {
  std::lock_guard lock(listeners_lock_);
  listeners_.erase(id);
}

}  // namespace shell::plugins::fs
