#pragma once
// The file-system scope: which paths the pages may touch.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include <sys/types.h>

#include "../../invoke.hpp"

namespace shell::plugins::fs {

namespace stdfs = std::filesystem;

/// A path pattern over whole components: `*` stands for any run of characters inside one
/// component and `**` for any number of whole components. Neither matches a component that
/// begins with a dot; such a component matches only where the pattern writes the dot itself.
class Pattern {
 public:
  /// A written pattern whose leading folder (a substituted variable) is taken literally.
  static Pattern parse(const stdfs::path& base, const std::string& rest);
  /// A path taken literally, with everything below it when `with_contents` is set.
  static Pattern literal(const stdfs::path& path, bool with_contents);

  bool matches(const std::vector<std::string>& components) const;

  /// The parts matched so far, for matching a path one component at a time (a walk down a tree
  /// costs one step per entry, whatever its depth).
  using Positions = std::vector<std::uint16_t>;
  Positions start() const;
  Positions step(const Positions& at, const std::string& component) const;
  bool accepts(const Positions& at) const { return !at.empty() && at.back() == parts_.size(); }

  /// Whether a regular file this pattern matches has the given device and inode.
  bool names_file(dev_t device, ino_t inode) const;
  /// The same pattern with its literal leading folders replaced by their real location, when
  /// that differs (a symbolic link on the way).
  std::optional<Pattern> resolved() const;
  std::string text() const;

 private:
  struct Part {
    enum Kind { Literal, Glob, Any } kind;
    std::string text;
  };
  void reach(Positions& into, std::size_t p) const;
  std::vector<Part> parts_;
};

/// How a path's last component is taken: followed when it is a link (reading, writing), or as
/// the link itself (lstat, remove, rename).
enum class Follow { All, NotLast };

/// A path added at run time (a pick in the open or save panel).
struct Grant {
  std::string path;
  bool recursive = false;
  bool operator==(const Grant&) const = default;
};

/// The folders the scope's variables stand for.
struct Variables {
  stdfs::path app_data;    // $APPDATA
  stdfs::path app_config;  // $APPCONFIG
  stdfs::path document;    // $DOCUMENT
};

/// The path's absolute form without `.` or `..` components or a trailing slash; nothing for a
/// relative or empty path.
std::optional<stdfs::path> normalise(const std::string& path);

/// The path's components ("/a/b" gives "a", "b").
std::vector<std::string> components(const stdfs::path& absolute);

/// Where a path really leads: every symbolic link on the way resolved (the last one too when
/// `follow` is All); components that do not exist yet are kept as written. Nothing when the
/// links loop.
std::optional<stdfs::path> real_location(const stdfs::path& absolute, Follow follow);

/// The scope at one moment, with every pattern's resolved form worked out once, for judging many
/// paths (the entries of a tree) in one operation.
class Matcher {
 public:
  /// Where a path stands, as written and at its real location.
  struct Cursor {
    std::vector<Pattern::Positions> written, real;
  };
  Cursor at(const stdfs::path& written, const stdfs::path& real) const;
  /// The cursor of an entry of the folder at `folder` (no link between them).
  Cursor child(const Cursor& folder, const std::string& name) const;
  /// Allowed when an allow pattern or a grant matches both forms and no deny matches either.
  bool allowed(const Cursor& c) const;
  /// Whether a file with this identity is one the denies cover (a hard link to it elsewhere).
  bool protected_file(dev_t device, ino_t inode) const;

 private:
  friend class Scope;
  std::vector<Pattern> forms_;  // the denies, then the allows, then the grants
  std::size_t allow_from_ = 0, grant_from_ = 0;
};

/// Allow and deny patterns from the capabilities plus the grants made at run time. A path is
/// allowed when an allow pattern matches it and no deny pattern does, both as written and at its
/// real location; a deny always wins.
class Scope {
 public:
  /// `entries` holds {"allow": [{"path": …}], "deny": [...]}; a pattern begins with $APPDATA,
  /// $APPCONFIG, $DOCUMENT or "/". Entries of any other form are skipped.
  Scope(const json& entries, const Variables& vars);

  bool allows(const stdfs::path& absolute, Follow follow) const;
  /// The same judgement for a path whose real location is already known.
  bool permits(const stdfs::path& written, const stdfs::path& real) const;
  Matcher matcher() const;

  /// Adds a grant and tells the listeners; a grant already held changes nothing.
  void grant(Grant grant);
  /// Puts back grants saved by an earlier run, without telling the listeners.
  void restore(const std::vector<Grant>& grants);
  std::vector<Grant> grants() const;

  std::uint64_t on_change(std::function<void()> listener);
  void off_change(std::uint64_t id);

 private:
  bool add(const Grant& grant);

  std::vector<Pattern> allow_;  // each with its resolved forms added at check time
  std::vector<Pattern> deny_;

  mutable std::shared_mutex grants_lock_;
  std::vector<Grant> grants_;
  std::vector<Pattern> granted_;

  std::mutex listeners_lock_;
  std::uint64_t next_listener_ = 1;
  std::map<std::uint64_t, std::function<void()>> listeners_;
};

}  // namespace shell::plugins::fs
