#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace shell {

/// Something a page holds by number (a file handle, a watch, a store): closing it ends it.
class Resource {
 public:
  virtual ~Resource() = default;
  /// Called once when the page closes the handle or the page goes away.
  virtual void close() {}
};

/// The handles each web view holds, by label; a page can reach only its own.
class Resources {
 public:
  std::uint64_t add(const std::string& label, std::shared_ptr<Resource> resource);
  std::shared_ptr<Resource> get(const std::string& label, std::uint64_t id) const;
  template <typename T>
  std::shared_ptr<T> get_as(const std::string& label, std::uint64_t id) const {
    return std::dynamic_pointer_cast<T>(get(label, id));
  }
  /// Closes one handle; false when the page holds no such handle.
  bool close(const std::string& label, std::uint64_t id);
  /// Closes every handle of a web view (its page reloaded or its window went away).
  void close_all(const std::string& label);
  /// Closes every handle of every web view (the application is ending).
  void close_everything();

 private:
  mutable std::mutex lock_;
  std::uint64_t next_ = 1;
  std::map<std::string, std::map<std::uint64_t, std::shared_ptr<Resource>>> held_;
};

}  // namespace shell
