#include "store.hpp"

#include <fstream>
#include <sstream>

#include "../../app.hpp"
#include "../args.hpp"
#include "../atomic_file.hpp"
#include "../fs/fs.hpp"

namespace shell::plugins::store {
namespace {

// What a page holds for a store it loaded; the store itself stays shared.
class StoreHandle : public Resource {
 public:
  explicit StoreHandle(std::shared_ptr<Store> store) : store(std::move(store)) {}
  std::shared_ptr<Store> store;
};

// A store's file: a plain relative path inside the application data folder that the file-system
// scope also allows, so a store cannot reach the back end's own files.
Result<std::filesystem::path> store_file(const App& app, const std::string& path) {
  auto refuse = [&] { return Result<std::filesystem::path>::failure("forbidden path: " + path); };
  if (path.empty() || path[0] == '/') return refuse();
  for (const auto& part : fs::components("/" + path))
    if (part == ".." || part == ".") return refuse();
  auto file = fs::normalise((app.paths().data_dir / path).string());
  if (!file) return refuse();
  if (auto* files = fs::find(app)) {
    if (!files->scope().allows(*file, fs::Follow::All)) return refuse();
  }
  return *file;
}

}  // namespace

Store::Store(std::filesystem::path file, json defaults)
    : file_(std::move(file)),
      defaults_(defaults.is_object() ? ordered_json(defaults) : ordered_json::object()),
      entries_(defaults_) {}

Status Store::reload() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (std::filesystem::exists(file_, ec) || ec)
      return Status::failure("couldn't read the store " + file_.filename().string());
    std::lock_guard lock(lock_);
    entries_ = defaults_;
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  ordered_json read = ordered_json::parse(text.str(), nullptr, false);
  if (read.is_discarded() || !read.is_object())
    return Status::failure("the store " + file_.filename().string() + " is damaged");
  std::lock_guard lock(lock_);
  entries_ = std::move(read);
  return {};
}

Status Store::save() const {
  // The entries are taken inside the save lock, so a later save never writes older entries.
  std::lock_guard saving(save_lock_);
  std::string text;
  {
    std::lock_guard lock(lock_);
    text = entries_.dump(2);
  }
  return write_atomically(file_, text);
}

std::optional<json> Store::get(const std::string& key) const {
  std::lock_guard lock(lock_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return json(*it);
}

void Store::set(const std::string& key, json value) {
  std::lock_guard lock(lock_);
  entries_[key] = ordered_json(value);
}

bool Store::has(const std::string& key) const {
  std::lock_guard lock(lock_);
  return entries_.contains(key);
}

bool Store::erase(const std::string& key) {
  std::lock_guard lock(lock_);
  return entries_.erase(key) > 0;
}

void Store::clear() {
  std::lock_guard lock(lock_);
  entries_ = ordered_json::object();
}

void Store::reset() {
  std::lock_guard lock(lock_);
  entries_ = defaults_;
}

json Store::keys() const {
  std::lock_guard lock(lock_);
  json out = json::array();
  for (const auto& [k, v] : entries_.items()) out.push_back(k);
  return out;
}

json Store::values() const {
  std::lock_guard lock(lock_);
  json out = json::array();
  for (const auto& [k, v] : entries_.items()) out.push_back(json(v));
  return out;
}

json Store::entries() const {
  std::lock_guard lock(lock_);
  json out = json::array();
  for (const auto& [k, v] : entries_.items()) out.push_back(json::array({k, json(v)}));
  return out;
}

std::size_t Store::length() const {
  std::lock_guard lock(lock_);
  return entries_.size();
}

void StorePlugin::load(App& app, std::shared_ptr<Invoke> call, std::filesystem::path file,
                       json defaults) {
  std::shared_ptr<Store> store;
  {
    std::lock_guard lock(stores_lock_);
    auto it = stores_.find(file);
    if (it != stores_.end()) store = it->second;
  }
  if (!store) {
    auto fresh = std::make_shared<Store>(file, std::move(defaults));
    if (auto s = fresh->reload(); !s) return call->responder->error(s.error());
    std::lock_guard lock(stores_lock_);
    // Another window may have loaded it meanwhile: keep the first, so both share one store.
    store = stores_.emplace(file, fresh).first->second;
  }
  call->responder->json(app.resources().add(call->label, std::make_shared<StoreHandle>(store)));
}

bool StorePlugin::handle(App& app, const std::string& operation, Invoke& call) {
  static const std::vector<std::string> kOperations = {
      "load",  "get_store", "get",    "set",     "has",    "delete", "clear",
      "reset", "keys",      "values", "entries", "length", "reload", "save"};
  if (std::find(kOperations.begin(), kOperations.end(), operation) == kOperations.end())
    return false;
  json args = arguments(call);
  auto& r = *call.responder;

  if (operation == "load" || operation == "get_store") {
    auto path = text(call, args, "path");
    if (!path) return r.error(path.error()), true;
    auto file = store_file(app, path.value());
    if (!file) return r.error(file.error()), true;
    if (operation == "get_store") {
      std::shared_ptr<Store> store;
      {
        std::lock_guard lock(stores_lock_);
        auto it = stores_.find(file.value());
        if (it != stores_.end()) store = it->second;
      }
      if (!store) return r.null(), true;
      return r.json(app.resources().add(call.label, std::make_shared<StoreHandle>(store))), true;
    }
    auto opts = options(call, args, "options");
    if (!opts) return r.error(opts.error()), true;
    json defaults = opts.value().value("defaults", json::object());
    auto owned = std::make_shared<Invoke>(std::move(call));
    app.runtime().spawn_blocking(
        [this, &app, owned, f = file.value(), defaults] { load(app, owned, f, defaults); });
    return true;
  }

  auto rid = number(call, args, "rid");
  if (!rid) return r.error(rid.error()), true;
  auto handle = app.resources().get_as<StoreHandle>(call.label, rid.value());
  if (!handle) return r.error("resource not found"), true;
  Store& store = *handle->store;

  if (operation == "reload" || operation == "save") {
    auto owned = std::make_shared<Invoke>(std::move(call));
    auto keep = handle->store;
    app.runtime().spawn_blocking([owned, keep, operation] {
      Status s = operation == "save" ? keep->save() : keep->reload();
      if (!s)
        owned->responder->error(s.error());
      else
        owned->responder->null();
    });
    return true;
  }
  if (operation == "keys") return r.json(store.keys()), true;
  if (operation == "values") return r.json(store.values()), true;
  if (operation == "entries") return r.json(store.entries()), true;
  if (operation == "length") return r.json(store.length()), true;
  if (operation == "clear") return store.clear(), r.null(), true;
  if (operation == "reset") return store.reset(), r.null(), true;

  auto key = text(call, args, "key");
  if (!key) return r.error(key.error()), true;
  if (operation == "get") {
    auto v = store.get(key.value());
    return r.json(json::array({v ? *v : json(nullptr), v.has_value()})), true;
  }
  if (operation == "has") return r.json(store.has(key.value())), true;
  if (operation == "delete") return r.json(store.erase(key.value())), true;
  // set
  if (!args.contains("value"))
    return r.error(invalid("value", call, "command set missing required key value")), true;
  store.set(key.value(), args["value"]);
  return r.null(), true;
}

std::unique_ptr<Plugin> make() { return std::make_unique<StorePlugin>(); }

}  // namespace shell::plugins::store
