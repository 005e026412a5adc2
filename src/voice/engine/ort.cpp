/*
 * Loads the ONNX Runtime library while the program runs, reads its C functions from a table by
 * slot number and runs model sessions through them. runtime() finds the library and keeps one Ort
 * per path; Session::create sets up a session with it, and Session::run wraps the inputs as
 * tensors and copies the output out. Table::failed turns a status into an optional message and
 * releases it, so callers test for a message. One mutex guards the chosen path and the opened
 * libraries. A Session shares ownership of its Ort, because its handles are released through that
 * table.
 */
#include "voice/engine/ort.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <map>
#include <mutex>
#include <utility>

#ifndef LUMORA_ONNXRUNTIME_LIBRARY
#define LUMORA_ONNXRUNTIME_LIBRARY ""
#endif

namespace app_lib::voice::engine {
namespace fs = std::filesystem;

// Opaque handles of the runtime; only pointers to them are ever held.
struct OrtStatus;
struct OrtEnv;
struct OrtSessionOptions;
struct OrtSession;
struct OrtValue;
struct OrtMemoryInfo;
struct OrtAllocator;
struct OrtTensorTypeAndShapeInfo;
struct OrtRunOptions;

using Status = OrtStatus*;

// The slots of the function table that the voice calls. The table only ever grows at its end,
// so these numbers hold for every version from `kOrtApiVersion` on.
struct Ort::Table {
  using Slot = void (*)();
  // Points at the runtime's own array and not at a copy, so it is good only while the library
  // stays loaded.
  const Slot* slots = nullptr;

  // Gives a slot its real signature. The compiler cannot check the match, so a wrong number or
  // type would still build and then call the wrong function.
  template <typename Fn>
  Fn at(std::size_t slot) const {
    return reinterpret_cast<Fn>(slots[slot]);
  }

  int (*error_code)(const OrtStatus*) = nullptr;
  const char* (*error_message)(const OrtStatus*) = nullptr;
  // The runtime's C enums are passed as plain int in these signatures.
  Status (*create_env)(int, const char*, OrtEnv**) = nullptr;
  Status (*create_session)(const OrtEnv*, const char*, const OrtSessionOptions*,
                           OrtSession**) = nullptr;
  Status (*run)(OrtSession*, const OrtRunOptions*, const char* const*, const OrtValue* const*,
                std::size_t, const char* const*, std::size_t, OrtValue**) = nullptr;
  Status (*create_session_options)(OrtSessionOptions**) = nullptr;
  Status (*set_optimisation_level)(OrtSessionOptions*, int) = nullptr;
  Status (*set_intra_op_threads)(OrtSessionOptions*, int) = nullptr;
  Status (*output_count)(const OrtSession*, std::size_t*) = nullptr;
  Status (*output_name)(const OrtSession*, std::size_t, OrtAllocator*, char**) = nullptr;
  Status (*create_tensor)(const OrtMemoryInfo*, void*, std::size_t, const std::int64_t*,
                          std::size_t, int, OrtValue**) = nullptr;
  Status (*tensor_data)(OrtValue*, void**) = nullptr;
  Status (*element_type)(const OrtTensorTypeAndShapeInfo*, int*) = nullptr;
  Status (*element_count)(const OrtTensorTypeAndShapeInfo*, std::size_t*) = nullptr;
  Status (*type_and_shape)(const OrtValue*, OrtTensorTypeAndShapeInfo**) = nullptr;
  Status (*create_cpu_memory_info)(int, int, OrtMemoryInfo**) = nullptr;
  Status (*allocator_free)(OrtAllocator*, void*) = nullptr;
  Status (*default_allocator)(OrtAllocator**) = nullptr;
  void (*release_env)(OrtEnv*) = nullptr;
  void (*release_status)(OrtStatus*) = nullptr;
  void (*release_memory_info)(OrtMemoryInfo*) = nullptr;
  void (*release_session)(OrtSession*) = nullptr;
  void (*release_value)(OrtValue*) = nullptr;
  void (*release_shape_info)(OrtTensorTypeAndShapeInfo*) = nullptr;
  void (*release_session_options)(OrtSessionOptions*) = nullptr;

  // Fetches each function once, so later calls need no slot numbers. The highest slot is 100, so
  // the table must have at least 101 entries; slot and member have to be changed together.
  explicit Table(const Slot* table) : slots(table) {
    error_code = at<decltype(error_code)>(1);
    error_message = at<decltype(error_message)>(2);
    create_env = at<decltype(create_env)>(3);
    create_session = at<decltype(create_session)>(7);
    run = at<decltype(run)>(9);
    create_session_options = at<decltype(create_session_options)>(10);
    set_optimisation_level = at<decltype(set_optimisation_level)>(23);
    set_intra_op_threads = at<decltype(set_intra_op_threads)>(24);
    output_count = at<decltype(output_count)>(31);
    output_name = at<decltype(output_name)>(37);
    create_tensor = at<decltype(create_tensor)>(49);
    tensor_data = at<decltype(tensor_data)>(51);
    element_type = at<decltype(element_type)>(60);
    element_count = at<decltype(element_count)>(64);
    type_and_shape = at<decltype(type_and_shape)>(65);
    create_cpu_memory_info = at<decltype(create_cpu_memory_info)>(69);
    allocator_free = at<decltype(allocator_free)>(76);
    default_allocator = at<decltype(default_allocator)>(78);
    release_env = at<decltype(release_env)>(92);
    release_status = at<decltype(release_status)>(93);
    release_memory_info = at<decltype(release_memory_info)>(94);
    release_session = at<decltype(release_session)>(95);
    release_value = at<decltype(release_value)>(96);
    release_shape_info = at<decltype(release_shape_info)>(99);
    release_session_options = at<decltype(release_session_options)>(100);
  }

  /// The message of a failed call, the status released; empty for success.
  std::optional<std::string> failed(Status status) const {
    // A null status is how the runtime reports success.
    if (!status) return std::nullopt;
    const char* text = error_message(status);
    // The text belongs to the status, so it is copied before the release. A status with code 3 and
    // no text becomes "error 3".
    std::string message = text && *text ? text : "error " + std::to_string(error_code(status));
    release_status(status);
    return message;
  }
};

namespace {

// These are values of the runtime's C enums, written out because its header is not included; they
// are part of its binary interface and must match it.
constexpr int kWarningLogLevel = 2;
constexpr int kFloat32 = 1;
constexpr int kInt64 = 7;
constexpr int kArenaAllocator = 1;
constexpr int kDefaultMemory = 0;

// Mirrors the start of the structure that OrtGetApiBase returns, so the order of the two members
// must not change.
struct ApiBase {
  const Ort::Table::Slot* (*get_api)(std::uint32_t version);
  const char* (*get_version_string)();
};

std::mutex& library_lock() {
  static std::mutex lock;
  return lock;
}

// Read or replaced only with library_lock() held. An empty path means that none was chosen.
fs::path& chosen_library() {
  static fs::path path;
  return path;
}

// Used under library_lock(). Entries are never removed, and the key is the path as written, so two
// spellings of one file would be two entries.
std::map<fs::path, std::shared_ptr<const Ort>>& opened() {
  static std::map<fs::path, std::shared_ptr<const Ort>> libraries;
  return libraries;
}

fs::path beside_executable() {
  std::error_code ec;
  // This Linux link names the running program, so the result does not depend on the working
  // directory. If it cannot be read, the empty path makes library_path() move on.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path() / "libonnxruntime.so.1";
}

}  // namespace

shell::Result<std::shared_ptr<const Ort>> Ort::open(const fs::path& library) {
  using R = shell::Result<std::shared_ptr<const Ort>>;
  std::error_code ec;
  if (library.empty() || !fs::is_regular_file(library, ec))
    return R::failure("the ONNX Runtime library is not installed");
  // Local binding keeps the runtime's symbols from standing in for anyone else's.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may answer null, and a std::string must not be built from that.
    const char* why = ::dlerror();
    return R::failure(std::string("the ONNX Runtime library did not open: ") +
                      (why ? why : "unknown error"));
  }
  // A library that does not export this name gives a null entry, which is then treated like a null
  // base.
  auto entry = reinterpret_cast<const ApiBase* (*)()>(::dlsym(handle, "OrtGetApiBase"));
  const ApiBase* base = entry ? entry() : nullptr;
  if (!base || !base->get_api || !base->get_version_string) {
    ::dlclose(handle);
    return R::failure("that library is not ONNX Runtime");
  }
  std::string version = base->get_version_string() ? base->get_version_string() : "";
  // The runtime answers null for a table version newer than it knows, which is how one that is too
  // old is recognised.
  const Table::Slot* slots = base->get_api(kOrtApiVersion);
  if (!slots) {
    // An old runtime still has threads of its own running; leaving it loaded is harmless.
    return R::failure("ONNX Runtime " + version + " is too old; the voice needs API version " +
                      std::to_string(kOrtApiVersion) + " or later");
  }
  // The constructor is private, so make_shared cannot reach it. The library handle is dropped
  // without being closed, which keeps the table's pointers valid.
  return std::shared_ptr<const Ort>(
      new Ort(std::make_shared<const Table>(slots), std::move(version)));
}

fs::path library_path() {
  {
    // The lock covers only the chosen path, which is returned as a copy; the search on disk runs
    // without it.
    std::lock_guard hold(library_lock());
    if (!chosen_library().empty()) return chosen_library();
  }
  fs::path near = beside_executable();
  std::error_code ec;
  if (!near.empty() && fs::is_regular_file(near, ec)) return near;
  // This path is not checked here; Ort::open reports it if no file is there.
  return fs::path(LUMORA_ONNXRUNTIME_LIBRARY);
}

void use_library(fs::path path) {
  // Libraries already opened stay in the cache, and existing sessions keep their own; the new path
  // counts from the next runtime() call.
  std::lock_guard hold(library_lock());
  chosen_library() = std::move(path);
}

shell::Result<std::shared_ptr<const Ort>> runtime() {
  // library_path() takes the same lock, which is not recursive, so it has to be called before the
  // lock is taken here; the other order would deadlock.
  fs::path path = library_path();
  std::lock_guard hold(library_lock());
  auto& libraries = opened();
  if (auto it = libraries.find(path); it != libraries.end()) return it->second;
  // The lock is held while the library opens, so two threads cannot both open the same path; the
  // second waits and finds the entry.
  auto loaded = Ort::open(path);
  if (loaded) libraries.emplace(path, loaded.value());
  return loaded;
}

// Owns what the runtime hands out for a session. Every pointer starts as null, so an early return
// from create releases just what was made so far.
struct Session::Handles {
  const Ort::Table* api = nullptr;
  OrtEnv* env = nullptr;
  OrtSession* session = nullptr;
  OrtMemoryInfo* memory = nullptr;
  ~Handles() {
    if (memory) api->release_memory_info(memory);
    // The session goes before the environment it was created in.
    if (session) api->release_session(session);
    if (env) api->release_env(env);
  }
};

Session::Session(std::shared_ptr<const Ort> ort, std::unique_ptr<Handles> handles,
                 std::string output)
    : ort_(std::move(ort)), handles_(std::move(handles)), output_name_(std::move(output)) {}
// The moves and the destructor are defined here because Handles is incomplete in the header, and
// unique_ptr needs the full type to delete it.
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
// Members are destroyed in reverse order of declaration, so the handles are released while ort_
// still keeps the table alive.
Session::~Session() = default;

shell::Result<Session> Session::create(std::shared_ptr<const Ort> ort, const fs::path& model,
                                       Options options) {
  using R = shell::Result<Session>;
  const Ort::Table& api = ort->table();
  auto handles = std::make_unique<Handles>();
  // Set before any handle is filled, since the destructor of Handles releases through it.
  handles->api = &api;
  if (auto e = api.failed(api.create_env(kWarningLogLevel, "lumora", &handles->env)))
    return R::failure(*e);

  // The options are not part of Handles, so nothing releases them on an early return. From here
  // errors are collected in failure until the release below, which runs on success and on failure.
  OrtSessionOptions* opts = nullptr;
  if (auto e = api.failed(api.create_session_options(&opts))) return R::failure(*e);
  std::optional<std::string> failure =
      api.failed(api.set_optimisation_level(opts, options.optimisation_level));
  if (!failure) failure = api.failed(api.set_intra_op_threads(opts, options.intra_op_threads));
  if (!failure) {
    failure = api.failed(api.create_session(handles->env, model.c_str(), opts, &handles->session));
  }
  api.release_session_options(opts);
  if (failure) return R::failure(*failure);

  // The output's name is asked of the model and not fixed in the code; only the first output is
  // used.
  std::size_t outputs = 0;
  if (auto e = api.failed(api.output_count(handles->session, &outputs))) return R::failure(*e);
  if (outputs == 0) return R::failure("the voice model has no output");
  OrtAllocator* allocator = nullptr;
  if (auto e = api.failed(api.default_allocator(&allocator))) return R::failure(*e);
  char* name = nullptr;
  if (auto e = api.failed(api.output_name(handles->session, 0, allocator, &name)))
    return R::failure(*e);
  // The runtime allocated the name, so it is copied and then given back through the same
  // allocator.
  std::string output = name ? name : "";
  // Passing the status to failed() releases it; the message is dropped, as the name is already
  // copied.
  if (name) api.failed(api.allocator_free(allocator, name));

  if (auto e =
          api.failed(api.create_cpu_memory_info(kArenaAllocator, kDefaultMemory, &handles->memory)))
    return R::failure(*e);
  // Moving ort hands over ownership without moving the table, so the api pointer inside the
  // handles stays valid.
  return Session(std::move(ort), std::move(handles), std::move(output));
}

Session::Outcome Session::run(std::span<const std::int64_t> ids, std::span<const float> style,
                              float speed) const {
  const Ort::Table& api = ort_->table();
  Outcome out;
  // Moves out away, so each caller must return the result at once. Samples are filled only when
  // every step succeeded, so a failure carries none.
  auto fail = [&](RunFailure::Stage stage, std::string message) {
    out.failure = RunFailure{stage, std::move(message)};
    return std::move(out);
  };

  // The runtime reads the inputs in place; these copies live until the run is over.
  std::vector<std::int64_t> id_data(ids.begin(), ids.end());
  std::vector<float> style_data(style.begin(), style.end());
  float speed_data = speed;
  // The leading 1 is a batch of one. Twelve ids give the shape {1, 12}, a 256-float style gives
  // {1, 256}, and speed is a single value.
  const std::array<std::int64_t, 2> id_shape{1, static_cast<std::int64_t>(id_data.size())};
  const std::array<std::int64_t, 2> style_shape{1, static_cast<std::int64_t>(style_data.size())};
  const std::array<std::int64_t, 1> speed_shape{1};

  // All start as null, so release_inputs can run after any step and frees just the tensors that
  // were made.
  std::array<OrtValue*, 3> inputs{};
  auto release_inputs = [&] {
    for (OrtValue* v : inputs)
      if (v) api.release_value(v);
  };
  // The data size is in bytes while the shape counts elements: twelve ids are 96 bytes.
  std::optional<std::string> e = api.failed(
      api.create_tensor(handles_->memory, id_data.data(), id_data.size() * sizeof(std::int64_t),
                        id_shape.data(), id_shape.size(), kInt64, &inputs[0]));
  if (!e) {
    e = api.failed(api.create_tensor(handles_->memory, style_data.data(),
                                     style_data.size() * sizeof(float), style_shape.data(),
                                     style_shape.size(), kFloat32, &inputs[1]));
  }
  if (!e) {
    e = api.failed(api.create_tensor(handles_->memory, &speed_data, sizeof(float),
                                     speed_shape.data(), speed_shape.size(), kFloat32, &inputs[2]));
  }
  if (e) {
    release_inputs();
    return fail(RunFailure::Stage::Input, *e);
  }

  // The order must match the inputs array: ids, style, speed.
  const char* input_names[] = {"input_ids", "style", "speed"};
  const char* output_names[] = {output_name_.c_str()};
  // A null output asks the runtime to allocate the tensor, which then has to be released here.
  OrtValue* output = nullptr;
  e = api.failed(api.run(handles_->session, nullptr, input_names, inputs.data(), inputs.size(),
                         output_names, 1, &output));
  // Released before the error is looked at, so both outcomes free the inputs.
  release_inputs();
  if (e) return fail(RunFailure::Stage::Run, *e);

  OrtTensorTypeAndShapeInfo* info = nullptr;
  int type = 0;
  std::size_t count = 0;
  void* data = nullptr;
  e = api.failed(api.type_and_shape(output, &info));
  // Each step runs only if those before it succeeded, and e keeps the first error.
  if (!e) e = api.failed(api.element_type(info, &type));
  if (!e) e = api.failed(api.element_count(info, &count));
  if (info) api.release_shape_info(info);
  // The data arrives as an untyped pointer, so the element type is checked before it is read as
  // floats.
  if (!e && type != kFloat32) e = "the voice model's output is not 32-bit floats";
  // An output without elements is a success with no samples, and its data is not asked for.
  if (!e && count > 0) e = api.failed(api.tensor_data(output, &data));
  if (!e && count > 0) {
    const float* values = static_cast<const float*>(data);
    // The values belong to the output tensor, so they are copied before it is released.
    out.samples.assign(values, values + count);
  }
  api.release_value(output);
  if (e) return fail(RunFailure::Stage::Output, *e);
  return out;
}

}  // namespace app_lib::voice::engine
