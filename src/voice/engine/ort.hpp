#pragma once
// ONNX Runtime through its C function table, loaded at run time: the library ships without
// headers, so the few entries the voice calls are declared here by their slot numbers.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/result.hpp"

namespace app_lib::voice::engine {

/// The oldest function-table version the voice asks for: the first that knows the layout-only
/// graph optimisation level.
inline constexpr std::uint32_t kOrtApiVersion = 23;

/// A loaded runtime library and its function table. Never unloaded: the runtime keeps threads
/// and static state that outlive any one session.
class Ort {
 public:
  /// Opens the library at the path and asks it for the function table; a missing file, a
  /// library that is not the runtime or one too old for `kOrtApiVersion` answers why.
  static shell::Result<std::shared_ptr<const Ort>> open(const std::filesystem::path& library);

  /// The runtime's own version text ("1.30.0").
  const std::string& version() const { return version_; }

  struct Table;
  const Table& table() const { return *table_; }

 private:
  Ort(std::shared_ptr<const Table> table, std::string version)
      : table_(std::move(table)), version_(std::move(version)) {}
  std::shared_ptr<const Table> table_;
  std::string version_;
};

/// Where the runtime library is looked for: a path set by `use_library`, else
/// `libonnxruntime.so.1` beside the executable, else the copy the build found.
std::filesystem::path library_path();

/// Replaces the library path for the rest of the process (empty restores the search); for tests
/// of a missing or foreign library.
void use_library(std::filesystem::path path);

/// The runtime, opened once per path; a failure is not kept, so a library installed later is
/// found by the next attempt.
shell::Result<std::shared_ptr<const Ort>> runtime();

/// What one model run was given and gave back.
struct RunFailure {
  enum class Stage { Input, Run, Output };
  Stage stage;
  std::string message;
};

/// One inference session on a model file, with the names of its first output.
class Session {
 public:
  struct Options {
    int intra_op_threads = 0;
    int optimisation_level = 3;
  };
  /// The runtime's own error text on failure.
  static shell::Result<Session> create(std::shared_ptr<const Ort> ort,
                                       const std::filesystem::path& model, Options options);
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  ~Session();

  /// Runs the model on the voice's three named inputs and answers every value of its first
  /// output, read as 32-bit floats.
  struct Outcome {
    std::vector<float> samples;
    std::optional<RunFailure> failure;
  };
  Outcome run(std::span<const std::int64_t> ids, std::span<const float> style, float speed) const;

  const std::string& output_name() const { return output_name_; }

 private:
  struct Handles;
  Session(std::shared_ptr<const Ort> ort, std::unique_ptr<Handles> handles, std::string output);
  std::shared_ptr<const Ort> ort_;
  std::unique_ptr<Handles> handles_;
  std::string output_name_;
};

}  // namespace app_lib::voice::engine
