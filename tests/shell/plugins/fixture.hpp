/*
 * Supplies the setup and the call helpers that the plugin tests share. A TempHome has to exist
 * before build() is called, because it points the environment at a fresh folder, and it should
 * outlive the application built on it. build() returns an application with scripted panels and
 * three windows. op sends a JSON call from a named window and op_bytes sends a byte payload, and
 * text_of turns the answer's bytes into a string.
 */
#pragma once
// A throw-away home with its own XDG folders, and the application built on it with the real
// capabilities and the file plugins, on the display-less platform.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "config/app_config.hpp"
#include "shell/plugins/dialog/dialog.hpp"
#include "shell/plugins/fs/fs.hpp"
#include "shell/plugins/opener/opener.hpp"
#include "shell/plugins/persisted_scope/persisted_scope.hpp"
#include "shell/plugins/store/store.hpp"
#include "shell/testing/test_platform.hpp"

namespace plugin_test {

namespace stdfs = std::filesystem;
using shell::json;

// The environment belongs to the whole process and each home restores the values it found, so two
// homes may nest but must not end in the order they began.
class TempHome {
 public:
  TempHome() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/lumora-plugins-XXXXXX";
    root = ::mkdtemp(tmpl);
    data = root / "data" / "com.torvinkestly.lumora";
    config = root / "config" / "com.torvinkestly.lumora";
    documents = root / "Documents";
    // Only named here and not created, unlike the three folders below, so a test that needs the
    // notes folder must make it.
    notes = documents / "Lumora";
    set("HOME", root);
    set("XDG_DATA_HOME", root / "data");
    set("XDG_CONFIG_HOME", root / "config");
    set("XDG_CACHE_HOME", root / "cache");
    set("XDG_DOCUMENTS_DIR", documents);
    stdfs::create_directories(data);
    stdfs::create_directories(config);
    stdfs::create_directories(documents);
  }
  ~TempHome() {
    for (const auto& [name, old] : saved_) {
      if (old)
        ::setenv(name.c_str(), old->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::error_code ec;
    stdfs::remove_all(root, ec);
  }

  stdfs::path root, data, config, documents, notes;

 private:
  void set(const std::string& name, const stdfs::path& value) {
    const char* old = std::getenv(name.c_str());
    // emplace does nothing for a name already present, so the first value seen is the one
    // restored, even if a variable is set twice.
    saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

inline void write(const stdfs::path& file, const std::string& text) {
  // Missing parent folders are made here, so a test can name a deep path in one step. A file that
  // exists is overwritten.
  stdfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string read(const stdfs::path& file) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Panels that answer what the test queued, and remember what they were asked.
class ScriptedDialogs : public shell::plugins::dialog::FileDialogs {
 public:
  void show(shell::App&, const std::string&, const shell::plugins::dialog::Request& r,
            std::function<void(std::vector<std::string>)> done) override {
    asked.push_back(r);
    // An empty queue answers like a cancelled panel. The answer is copied before the erase, which
    // would leave a reference to the front dangling.
    auto answer = picks.empty() ? std::vector<std::string>{} : picks.front();
    if (!picks.empty()) picks.erase(picks.begin());
    done(answer);
  }
  std::vector<std::vector<std::string>> picks;
  std::vector<shell::plugins::dialog::Request> asked;
};

/// What the application's opener would have launched.
struct Launched {
  std::vector<std::string> addresses;
};

struct Built {
  shell::testing::TestApp test;
  // Owned by the application in test, so it must not be used after that is gone.
  ScriptedDialogs* dialogs = nullptr;
  std::shared_ptr<Launched> launched;
  shell::App& app() { return *test.app; }
};

/// The plugins in the application's order, on a context (the real one by default).
inline Built build(shell::Context context = app_lib::config::generate_context()) {
  auto dialogs = std::make_unique<ScriptedDialogs>();
  auto* raw = dialogs.get();
  auto launched = std::make_shared<Launched>();
  shell::Builder b;
  b.plugin(shell::plugins::fs::make())
      .plugin(shell::plugins::persisted_scope::make())
      .plugin(shell::plugins::opener::make([launched](const std::string& a) {
        // The address is only recorded and success reported, so nothing is launched. The shared
        // pointer keeps the record alive for both the plugin and the test.
        launched->addresses.push_back(a);
        return shell::Status();
      }))
      .plugin(shell::plugins::store::make())
      .plugin(shell::plugins::dialog::make(std::move(dialogs)));
  Built out{shell::testing::make_test_app(std::move(b), std::move(context)), raw, launched};
  for (const char* label : {"main", "vessa-orb", "vessa-popover"}) {
    shell::WindowConfig w;
    w.label = label;
    out.app().build_window({w, {}, {}});
  }
  return out;
}

/// Calls a plugin operation from a window.
inline shell::testing::CallResult op(Built& b, const std::string& name, json args,
                                     const std::string& label = "main") {
  return shell::testing::call(b.app(), *b.test.platform, name, std::move(args), label);
}

/// Calls an operation with a byte payload and its other arguments in the header.
inline shell::testing::CallResult op_bytes(shell::App& app, shell::testing::TestPlatform& platform,
                                           const std::string& name, shell::Bytes data,
                                           const json& args, const std::string& label = "main") {
  shell::Invoke inv;
  inv.command = name;
  inv.label = label;
  inv.payload = std::move(data);
  std::string text = args.dump(), encoded;
  // Any byte that is not a letter or digit is percent-encoded, so the JSON fits in a header: "{"
  // becomes %7B, and the two bytes of "é" become %C3%A9. The unsigned type keeps such bytes from
  // being negative, which isalnum does not allow. The buffer holds the sign, two digits and the
  // end mark.
  for (unsigned char c : text) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    encoded += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(buf);
  }
  inv.headers["lumora-args"] = encoded;
  return shell::testing::call(app, platform, std::move(inv));
}

inline shell::testing::CallResult op_bytes(Built& b, const std::string& name, shell::Bytes data,
                                           const json& args, const std::string& label = "main") {
  return op_bytes(b.app(), *b.test.platform, name, std::move(data), args, label);
}

inline std::string text_of(const shell::testing::CallResult& r) {
  return std::string(r.answer.bytes.begin(), r.answer.bytes.end());
}

}  // namespace plugin_test
