/*
 * Serves key-value stores to pages, each backed by a JSON file. Loading checks the path, finds or
 * creates the one shared Store for that file, and gives the page a resource id; the other
 * operations look the store up by that id. Changes stay in memory until a save. Two levels of
 * locking apply: stores_lock_ guards the map of stores, and each Store guards its own entries.
 */
#include "store.hpp"

#include <fstream>
#include <sstream>

#include "../../app.hpp"
#include "../../bounded_json.hpp"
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
  // Dot parts are refused wherever they lead, so "a/../b.json" fails although it would stay inside
  // the folder.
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

// Defaults that are not an object count as empty. Members are initialised in the order the class
// declares them, so defaults_ must stay declared before entries_, which copies it.
Store::Store(std::filesystem::path file, json defaults)
    : file_(std::move(file)),
      defaults_(defaults.is_object() ? ordered_json(defaults) : ordered_json::object()),
      entries_(defaults_) {}

Status Store::reload() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // Only a file known to be absent falls back to the defaults. One that exists but cannot be
    // opened, or whose state cannot be told, is an error, so that a later save does not replace it
    // with defaults.
    if (std::filesystem::exists(file_, ec) || ec)
      return Status::failure("couldn't read the store " + file_.filename().string());
    std::lock_guard lock(lock_);
    entries_ = defaults_;
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  // Reading and parsing happen without the lock, and entries_ is replaced only after the result
  // proves to be an object. The replacement is complete: unsaved changes are dropped, and defaults
  // are not merged into what was read.
  ordered_json read = parse_bounded(text.str());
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
    // The inner lock covers only the dump to text, so pages can go on reading and changing entries
    // during the slow disk write. Code that needs both locks must take save_lock_ first, as here.
    std::lock_guard lock(lock_);
    text = entries_.dump(2);
  }
  return write_atomically(file_, text);
}

// Returns a copy, so the caller needs no lock afterwards. A stored null is a value; nullopt means
// the key is absent.
std::optional<json> Store::get(const std::string& key) const {
  std::lock_guard lock(lock_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return json(*it);
}

void Store::set(const std::string& key, json value) {
  std::lock_guard lock(lock_);
  // A new key goes to the end, while an existing one keeps its place, because ordered_json keeps
  // insertion order.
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

// Removes the defaults too, unlike reset(), which brings them back.
void Store::clear() {
  std::lock_guard lock(lock_);
  entries_ = ordered_json::object();
}

void Store::reset() {
  std::lock_guard lock(lock_);
  entries_ = defaults_;
}

// Keys come in insertion order, as do values(). Each call locks for itself, so a set() between the
// two can leave them out of step; entries() gives pairs from a single moment.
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

// Gives an array of pairs, such as [["a",1],["b",2]], which keeps the order that an unordered JSON
// object would lose.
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

Result<std::filesystem::path> StorePlugin::file_of(App& app, Invoke& call, const json& args) {
  auto path = text(call, args, "path");
  if (!path) return Result<std::filesystem::path>::failure(path.error());
  return store_file(app, path.value());
}

void StorePlugin::load(App& app, Invoke& call) {
  json args = arguments(call);
  auto file = file_of(app, call, args);
  if (!file) return call.responder->error(file.error());
  auto opts = options(call, args, "options");
  if (!opts) return call.responder->error(opts.error());
  json defaults = opts.value().value("defaults", json::object());
  // The page's defaults matter only if the store is not loaded yet; for a shared one they are
  // ignored.
  std::shared_ptr<Store> store = shared(file.value());
  if (!store) {
    auto fresh = std::make_shared<Store>(file.value(), std::move(defaults));
    // The file is read before stores_lock_ is taken, so a slow disk does not hold up other
    // windows. A store that fails to read never enters the map, and the next load tries again.
    if (auto s = fresh->reload(); !s) return call.responder->error(s.error());
    std::lock_guard lock(stores_lock_);
    // Another window may have loaded it meanwhile: keep the first, so both share one store.
    store = stores_.emplace(file.value(), fresh).first->second;
  }
  // A new handle is added on each call, so loading one file twice gives the page two ids for the
  // same store.
  call.responder->json(app.resources().add(call.label, std::make_shared<StoreHandle>(store)));
}

// Does not read the disk: it answers null for a store that has not been loaded, and the page has
// to call load for that.
void StorePlugin::get_store(App& app, Invoke& call) {
  auto file = file_of(app, call, arguments(call));
  if (!file) return call.responder->error(file.error());
  auto store = shared(file.value());
  if (!store) return call.responder->null();
  call.responder->json(app.resources().add(call.label, std::make_shared<StoreHandle>(store)));
}

// The returned shared_ptr keeps the store alive after the lock is released.
std::shared_ptr<Store> StorePlugin::shared(const std::filesystem::path& file) {
  std::lock_guard lock(stores_lock_);
  auto it = stores_.find(file);
  return it == stores_.end() ? nullptr : it->second;
}

namespace {

using Body = std::function<void(App&, Invoke&)>;

// The store a page holds by its resource id; null, with the call answered, when it holds none.
std::shared_ptr<Store> held(App& app, Invoke& call, const json& args) {
  auto rid = number(call, args, "rid");
  // The comma operator sends the error first and then yields the null pointer that tells the
  // caller to stop.
  if (!rid) return call.responder->error(rid.error()), nullptr;
  auto handle = app.resources().get_as<StoreHandle>(call.label, rid.value());
  if (!handle) return call.responder->error("resource not found"), nullptr;
  return handle->store;
}

// A body on the store a page holds by its resource id.
Body on_store(std::function<void(Store&, Responder&)> body) {
  // The body is captured by value because on_store has long returned when the operation runs. If
  // held() gives null, the call has its answer already and the body must not run.
  return [body](App& app, Invoke& call) {
    json args = arguments(call);
    if (auto store = held(app, call, args)) body(*store, *call.responder);
  };
}

// A body on one key of the store a page holds; it gets the call's arguments too.
Body on_key(std::function<void(Store&, Invoke&, const json&, const std::string&)> body) {
  // Works like on_store, but also requires a text "key" and passes on the whole call, as some
  // bodies need further arguments.
  return [body](App& app, Invoke& call) {
    json args = arguments(call);
    auto store = held(app, call, args);
    if (!store) return;
    auto key = text(call, args, "key");
    if (!key) return call.responder->error(key.error());
    body(*store, call, args, key.value());
  };
}

void answer(Responder& r, const Status& s) {
  if (s)
    r.null();
  else
    r.error(s.error());
}

}  // namespace

StorePlugin::StorePlugin() {
  using K = const std::string&;
  // The operations that touch the disk, load, reload and save, run as tasks; the others work in
  // memory and run at once.
  table_ = {
      {"load", Runs::Task, [this](App& app, Invoke& call) { load(app, call); }},
      {"get_store", Runs::AtOnce, [this](App& app, Invoke& call) { get_store(app, call); }},
      {"get", Runs::AtOnce, on_key([](Store& s, Invoke& call, const json&, K key) {
         auto v = s.get(key);
         // The second element tells a stored null, [null, true], from a missing key, [null,
         // false].
         call.responder->json(json::array({v ? *v : json(nullptr), v.has_value()}));
       })},
      {"set", Runs::AtOnce, on_key([](Store& s, Invoke& call, const json& args, K key) {
         // Only a missing "value" is refused; an explicit null is stored.
         if (!args.contains("value"))
           return call.responder->error(
               invalid("value", call, "command set missing required key value"));
         s.set(key, args["value"]);
         call.responder->null();
       })},
      {"has", Runs::AtOnce, on_key([](Store& s, Invoke& call, const json&, K key) {
         call.responder->json(s.has(key));
       })},
      {"delete", Runs::AtOnce, on_key([](Store& s, Invoke& call, const json&, K key) {
         call.responder->json(s.erase(key));
       })},
      {"clear", Runs::AtOnce, on_store([](Store& s, Responder& r) { s.clear(), r.null(); })},
      {"reset", Runs::AtOnce, on_store([](Store& s, Responder& r) { s.reset(), r.null(); })},
      {"keys", Runs::AtOnce, on_store([](Store& s, Responder& r) { r.json(s.keys()); })},
      {"values", Runs::AtOnce, on_store([](Store& s, Responder& r) { r.json(s.values()); })},
      {"entries", Runs::AtOnce, on_store([](Store& s, Responder& r) { r.json(s.entries()); })},
      {"length", Runs::AtOnce, on_store([](Store& s, Responder& r) { r.json(s.length()); })},
      {"reload", Runs::Task, on_store([](Store& s, Responder& r) { answer(r, s.reload()); })},
      {"save", Runs::Task, on_store([](Store& s, Responder& r) { answer(r, s.save()); })},
  };
}

std::unique_ptr<Plugin> make() { return std::make_unique<StorePlugin>(); }

}  // namespace shell::plugins::store
