/*
 * Keeps shared handles in a two-level map, label then number, behind one mutex. Removal takes the
 * pointer out under the lock and closes it after letting go, so a closing resource may call back
 * in here. Numbers come from one counter for all labels, so a closed number is not handed out
 * again.
 */
#include "resources.hpp"

#include <vector>

namespace shell {

std::uint64_t Resources::add(const std::string& label, std::shared_ptr<Resource> resource) {
  std::lock_guard lock(lock_);
  auto id = next_++;
  held_[label][id] = std::move(resource);
  return id;
}

std::shared_ptr<Resource> Resources::get(const std::string& label, std::uint64_t id) const {
  std::lock_guard lock(lock_);
  auto it = held_.find(label);
  if (it == held_.end()) return nullptr;
  auto r = it->second.find(id);
  return r == it->second.end() ? nullptr : r->second;
}

bool Resources::close(const std::string& label, std::uint64_t id) {
  std::shared_ptr<Resource> gone;
  {
    std::lock_guard lock(lock_);
    auto it = held_.find(label);
    if (it == held_.end()) return false;
    auto r = it->second.find(id);
    if (r == it->second.end()) return false;
    gone = std::move(r->second);
    it->second.erase(r);
  }
  gone->close();  // outside the lock: closing may wait for other threads
  return true;
}

void Resources::close_all(const std::string& label) {
  std::vector<std::shared_ptr<Resource>> gone;
  {
    std::lock_guard lock(lock_);
    auto it = held_.find(label);
    if (it == held_.end()) return;
    for (auto& [id, r] : it->second) gone.push_back(std::move(r));
    // Erased before closing, so a repeated call or a close of one of these numbers finds nothing
    // to close.
    held_.erase(it);
  }
  for (auto& r : gone) r->close();
}

void Resources::close_everything() {
  std::vector<std::string> labels;
  {
    std::lock_guard lock(lock_);
    for (const auto& [label, held] : held_) labels.push_back(label);
  }
  // Done after unlocking, since close_all takes the same non-recursive mutex.
  for (const auto& l : labels) close_all(l);
}

}  // namespace shell
