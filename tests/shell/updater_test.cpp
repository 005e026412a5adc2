/*
 * Tests the updater from version ordering to the swapped program folder. The fixture runs a
 * loopback HTTPS server whose routes hold a manifest and a signed archive; check() reads the
 * manifest and judges the signature's version, then download_and_install() fetches the archive,
 * verifies it and replaces the folder. Tests change one route or signature, then compare the error
 * text and the files on disk. The app is built on first use with the server's address and the test
 * key, so it must be reset when a case needs an updater without the test authority.
 */
#include "shell/plugins/updater/updater.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "config/app_config.hpp"
#include "shell/app.hpp"
#include "shell/plugins/updater/install.hpp"
#include "shell/plugins/updater/semver.hpp"
#include "shell/testing/test_platform.hpp"
#include "support/loopback_server.hpp"
#include "support/minisign_keys.hpp"
#include "support/targz.hpp"

namespace {

namespace fs = std::filesystem;
using lumora::testing::LoopbackServer;
using lumora::testing::MinisignKey;
using lumora::testing::TarEntry;
using shell::json;
using shell::plugins::Updater;
using shell::plugins::updater::Version;

// What a path of the test's update site answers.
struct Reply {
  // The ways a route can behave on the wire, apart from the status and body it carries.
  enum class Mode {
    Whole,        // the whole body, then the connection closes
    DropHalfway,  // announces the full length, sends half, then drops the connection
    Hang,         // reads the request and never answers
    Oversized,    // declares a length far over the archive limit, then sends the body
  };
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  Mode mode = Mode::Whole;

  // Turns the description into what the loopback server sends. Hang and Oversized return early
  // because they need a different kind of reply; the other two share the complete response built
  // below them.
  lumora::testing::Reply on_wire() const {
    if (mode == Mode::Hang) return lumora::testing::Reply::silent();
    if (mode == Mode::Oversized) {
      lumora::testing::Answer a{status, {{"Content-Type", content_type}}, body};
      // 600 shifted left by 20 is 629145600 bytes, or 600 MiB. The body that follows is still the
      // small one, so a refusal can come only from the declared length.
      a.declared_length = std::to_string(std::uint64_t(600) << 20);
      return lumora::testing::Reply::of(a);
    }
    auto whole = lumora::testing::Reply::with(status, body, {{"Content-Type", content_type}});
    whole.close = true;
    if (mode == Mode::DropHalfway) {
      auto& bytes = whole.pieces.front().bytes;
      // Cuts from the end of headers and body together, so the headers, with their full length,
      // stay intact. A body of 4002 bytes loses its last 2001.
      bytes.resize(bytes.size() - body.size() / 2);
    }
    return whole;
  }
};

// Made once per process and shared, because the server's certificate and the authority handed to
// the updater must come from the same set.
const lumora::testing::TestPki& test_pki() {
  static auto pki = lumora::testing::make_test_pki();
  return pki;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// directory_iterator gives no fixed order, so the names are sorted to be comparable with a literal
// list.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Semver, OrdersBySemanticVersionPrecedence) {
  // Each row is strictly older than the next.
  const char* ladder[] = {"0.9.3",        "0.9.4-alpha",   "0.9.4-alpha.1", "0.9.4-alpha.beta",
                          "0.9.4-beta.2", "0.9.4-beta.11", "0.9.4-rc.1",    "0.9.4",
                          "0.9.10",       "0.10.0",        "1.0.0"};
  // Compares neighbours and stops one short of the end. The ladder covers numeric order (beta.2
  // before beta.11, 0.9.4 before 0.9.10), numbers before words (alpha.1 before alpha.beta) and a
  // pre-release before its release.
  for (std::size_t i = 0; i + 1 < std::size(ladder); ++i) {
    auto a = Version::parse(ladder[i]), b = Version::parse(ladder[i + 1]);
    ASSERT_TRUE(a && b) << ladder[i] << " / " << ladder[i + 1];
    EXPECT_LT(*a, *b) << ladder[i] << " < " << ladder[i + 1];
  }
  // Build metadata after the plus sign takes no part in the comparison.
  EXPECT_EQ(*Version::parse("1.2.3+build.7"), *Version::parse("1.2.3"));
  for (const char* bad : {"1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "v1.2.3", "1..3", ""})
    EXPECT_FALSE(Version::parse(bad)) << bad;
}

TEST(UpdaterConfiguration, TheConfiguredKeyAndEndpointAreUsable) {
  auto context = app_lib::config::generate_context();
  auto key = shell::plugins::updater::PublicKey::from_base64(context.updater.pubkey);
  EXPECT_TRUE(key) << key.error();
  EXPECT_EQ(context.updater.pubkey.size(), 152u);
  ASSERT_EQ(context.updater.endpoints.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test for
  // https.
  EXPECT_EQ(context.updater.endpoints[0].rfind("https://", 0), 0u);
  EXPECT_EQ(context.updater.platform_key, "linux-x86_64");
}

// A program folder beside which updates are unpacked, and an application whose updater looks at
// a loopback HTTPS server signed for by a key made for the test.
class UpdaterTest : public ::testing::Test {
 protected:
  // Lays out an installed program, starts the server and publishes a valid 1.0.0 release, so a
  // test that changes nothing sees a good update. The server has to exist before publish(), which
  // puts its address into the manifest.
  void SetUp() override {
    // Process id and test name keep parallel runs apart. The program gets a folder of its own
    // inside root_, so that anything an update leaves beside it can be seen.
    root_ = fs::temp_directory_path() /
            ("lumora-updater-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    program_ = root_ / "lumora";
    fs::create_directories(program_);
    std::ofstream(program_ / "lumora") << "old program";
    fs::permissions(program_ / "lumora", fs::perms::owner_all);
    std::ofstream(program_ / "notes.txt") << "old notes";

    server_ = std::make_unique<LoopbackServer>(
        [this](const lumora::testing::Received& r) {
          // Routes are stored without a query, so whatever follows a question mark in the request
          // is cut off before the lookup.
          std::string path = r.target.substr(0, r.target.find('?'));
          // The handler and serve() take the same lock, because a test replaces routes while the
          // server is running.
          std::lock_guard lock(routes_lock_);
          auto it = routes_.find(path);
          return (it == routes_.end() ? Reply{404, "not here"} : it->second).on_wire();
        },
        &test_pki());
    archive_ = lumora::testing::make_targz({{"lumora", "new program", TarEntry::Kind::File, 0755},
                                            {"notes.txt", "new notes"},
                                            {"share", "", TarEntry::Kind::Folder, 0755},
                                            {"share/readme", "hello"}});
    publish("1.0.0", key_.sign_base64(archive_, tc("1.0.0")));
    serve("/lumora.tar.gz", Reply{200, bytes(archive_), "application/gzip"});
  }

  // The app goes first so that its updater is gone before the server it talks to. The server goes
  // next, since its handler uses the fixture's routes, and the files last.
  void TearDown() override {
    app_.app.reset();
    server_.reset();
    fs::remove_all(root_);
  }

  // The trusted comment that is signed along with the archive: fields separated by tabs, with the
  // version the updater compares with the manifest.
  static std::string tc(const std::string& version) {
    return "timestamp:1735000000\tfile:lumora.tar.gz\tversion:" + version;
  }
  static std::string bytes(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

  void serve(const std::string& path, Reply reply) {
    std::lock_guard lock(routes_lock_);
    routes_[path] = std::move(reply);
  }

  // Replaces the manifest only; the archive route stays as it was. Version and signature are
  // passed separately so that a test can make them disagree.
  void publish(const std::string& version, const std::string& signature) {
    json manifest = {
        {"version", version},
        {"notes", "  Faster sync.\n"},
        {"pub_date", "2025-02-01T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", server_->url("/lumora.tar.gz")}, {"signature", signature}}},
          {"darwin-aarch64", {{"url", "https://example.invalid/x.dmg"}, {"signature", "eA=="}}}}}};
    serve("/latest.json", Reply{200, manifest.dump()});
  }

  // Builds the app on the first call and reuses it until app_.app is reset. Trust is only ever
  // added: calling with false on an app that already trusts the test authority doesn't withdraw
  // it.
  Updater& updater(bool trust = true) {
    if (!app_.app) {
      shell::Context c;
      c.info = {"Lumora", "0.9.4", "com.torvinkestly.lumora.test", "", ""};
      c.updater.endpoints = {server_->url("/latest.json")};
      c.updater.pubkey = key_.public_base64();
      c.updater.platform_key = "linux-x86_64";
      c.capabilities = {{"main-window", "", {"main"}, {"updater:default"}, json::object()}};
      shell::Builder b;
      // The options point the updater at the temporary program folder and name the executable in
      // it, so the running test binary isn't what gets replaced.
      b.plugin(std::make_unique<Updater>(shell::plugins::UpdaterOptions{program_, "lumora"}));
      app_ = shell::testing::make_test_app(std::move(b), std::move(c));
    }
    auto* u = dynamic_cast<Updater*>(app_.app->plugin("updater"));
    if (trust) u->trust_test_authority(test_pki().ca_pem);
    return *u;
  }

  // The program folder is untouched and nothing was left beside it.
  void expect_untouched() {
    EXPECT_EQ(read(program_ / "lumora"), "old program");
    EXPECT_EQ(read(program_ / "notes.txt"), "old notes");
    // Exact lists of names also catch leftovers such as a half-unpacked folder, which the content
    // checks above would miss.
    EXPECT_EQ(names_in(program_), (std::vector<std::string>{"lumora", "notes.txt"}));
    EXPECT_EQ(names_in(root_), (std::vector<std::string>{"lumora"}));
  }

  fs::path root_, program_;
  // Made when the fixture is constructed, so it is ready before SetUp signs the archive, and each
  // test has its own key.
  MinisignKey key_ = MinisignKey::generate();
  std::unique_ptr<LoopbackServer> server_;
  std::mutex routes_lock_;
  std::map<std::string, Reply> routes_;
  std::vector<std::uint8_t> archive_;
  shell::testing::TestApp app_;
};

TEST_F(UpdaterTest, CheckFindsOnlyANewerVersionThatItsSignatureVouchesFor) {
  MinisignKey stranger = MinisignKey::generate();
  struct Case {
    const char* name;
    std::string version;
    std::string signature;
    std::optional<std::string> found;  // the version offered
    std::string error;                 // else a fragment of the refusal
  };
  // A newer version needs a signature by the configured key whose comment names the same version.
  // The "relabelled" row offers 2.0.0 with a signature made for 1.0.0 and is refused. A leading v
  // is accepted in the manifest, although Version::parse itself refuses one.
  std::vector<Case> cases = {
      {"newer", "1.0.0", key_.sign_base64(archive_, tc("1.0.0")), "1.0.0", ""},
      {"newer with a v", "v1.0.0", key_.sign_base64(archive_, tc("1.0.0")), "1.0.0", ""},
      {"same", "0.9.4", key_.sign_base64(archive_, tc("0.9.4")), std::nullopt, ""},
      {"older", "0.9.3", key_.sign_base64(archive_, tc("0.9.3")), std::nullopt, ""},
      {"wrong key", "1.0.0", stranger.sign_base64(archive_, tc("1.0.0")), std::nullopt,
       "different key"},
      {"relabelled", "2.0.0", key_.sign_base64(archive_, tc("1.0.0")), std::nullopt,
       "offers 2.0.0 but the update's signature was made for 1.0.0"},
      {"unversioned signature", "1.0.0",
       key_.sign_base64(archive_, "timestamp:1735000000\tfile:lumora.tar.gz"), std::nullopt,
       "signature names no version"},
  };
  for (const auto& c : cases) {
    // One app serves the whole table; just the manifest changes, so check() has to fetch it again
    // on every call.
    publish(c.version, c.signature);
    auto result = updater().check(std::chrono::seconds(10));
    if (!c.error.empty()) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_NE(result.error().find(c.error), std::string::npos)
          << c.name << ": " << result.error();
      EXPECT_NE(result.error().find("signature"), std::string::npos) << c.name;
      continue;
    }
    ASSERT_TRUE(result) << c.name << ": " << result.error();
    // Success with an empty value means there is nothing newer, which is different from an error.
    ASSERT_EQ(result.value().has_value(), c.found.has_value()) << c.name;
    if (c.found) {
      EXPECT_EQ(result.value()->version.text(), *c.found) << c.name;
      EXPECT_EQ(result.value()->current_version, "0.9.4");
      EXPECT_EQ(result.value()->notes, "  Faster sync.\n");
    }
  }
  expect_untouched();
}

TEST_F(UpdaterTest, TrustedCommentTamperingIsCaught) {
  auto sig_text = [&] {
    std::string b64 = key_.sign_base64(archive_, tc("0.9.0"));
    // Decoded bytes never outnumber their base64 text, so b64.size() is room enough; n receives
    // the real length, and the rest of the buffer is cut off below.
    std::vector<std::uint8_t> raw(b64.size());
    std::size_t n = 0;
    sodium_base642bin(raw.data(), raw.size(), b64.data(), b64.size(), nullptr, &n, nullptr,
                      sodium_base64_VARIANT_ORIGINAL);
    return std::string(raw.begin(), raw.begin() + static_cast<long>(n));
  }();
  auto at = sig_text.find("version:0.9.0");
  ASSERT_NE(at, std::string::npos);
  // 13 is the length of "version:0.9.0". The comment now agrees with the manifest's 1.0.0, so
  // comparing versions can't catch the change; only the signature over the comment can.
  sig_text.replace(at, 13, "version:1.0.0");
  publish("1.0.0", lumora::testing::base64(sig_text));
  auto result = updater().check(std::chrono::seconds(10));
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("trusted comment that does not verify"), std::string::npos)
      << result.error();
}

TEST_F(UpdaterTest, CheckReportsServersThatFailOrStall) {
  struct Case {
    const char* name;
    Reply manifest;
    bool trust;
    std::chrono::milliseconds timeout;
    std::string error;
  };
  // Rows with trust set to true get past the certificate and fail on the answer itself. The deeply
  // nested manifest also lacks an entry for this platform, yet the expected error is the parse
  // failure, so the depth has to be refused first.
  std::vector<Case> cases = {
      {"dropped connection",
       Reply{200, std::string(4000, ' ') + "{}", "application/json", Reply::Mode::DropHalfway},
       true, std::chrono::seconds(10), "Could not fetch a valid release JSON"},
      {"time-out", Reply{200, "{}", "application/json", Reply::Mode::Hang}, true,
       std::chrono::milliseconds(300), "timed out"},
      {"server error", Reply{500, "oops"}, true, std::chrono::seconds(10), "answered 500"},
      {"not JSON", Reply{200, "<html>"}, true, std::chrono::seconds(10),
       "the update manifest could not be parsed"},
      {"nested too deep to read",
       Reply{200, R"({"version":"9.0.0","platforms":{},"extra":)" + std::string(60000, '[') +
                      std::string(60000, ']') + "}"},
       true, std::chrono::seconds(10), "the update manifest could not be parsed"},
      {"no entry for this platform",
       Reply{200, json{{"version", "1.0.0"}, {"platforms", json::object()}}.dump()}, true,
       std::chrono::seconds(10), "`linux-x86_64` was not found in the response"},
      {"a certificate the system does not trust", Reply{200, "{}"}, false, std::chrono::seconds(10),
       "Could not fetch a valid release JSON"},
  };
  for (const auto& c : cases) {
    serve("/latest.json", c.manifest);
    app_.app.reset();  // a fresh updater, trusting the test CA or not
    auto began = std::chrono::steady_clock::now();
    auto result = updater(c.trust).check(c.timeout);
    auto took = std::chrono::steady_clock::now() - began;
    ASSERT_FALSE(result) << c.name;
    EXPECT_NE(result.error().find(c.error), std::string::npos) << c.name << ": " << result.error();
    // Most rows allow ten seconds, so this bound shows that a failure is reported when it happens
    // and not when the time-out runs out.
    EXPECT_LT(took, std::chrono::seconds(5)) << c.name;
  }
  expect_untouched();
}

TEST_F(UpdaterTest, ANoContentAnswerMeansNoUpdate) {
  serve("/latest.json", Reply{204, ""});
  auto result = updater().check(std::chrono::seconds(10));
  ASSERT_TRUE(result) << result.error();
  // The result itself succeeded; the value inside it is empty, and no manifest had to be parsed
  // from the empty body.
  EXPECT_FALSE(result.value());
}

struct Events {
  std::vector<json> all;
  // The returned function keeps a pointer to this object, so the Events must outlive the download
  // and must not be moved meanwhile.
  std::function<void(const json&)> sink() {
    return [this](const json& e) { all.push_back(e); };
  }
  // Adds up the chunk lengths of the Progress events, for comparison with the size of the archive.
  std::uint64_t progress_total() const {
    std::uint64_t n = 0;
    for (const auto& e : all)
      if (e["event"] == "Progress") n += e["data"]["chunkLength"].get<std::uint64_t>();
    return n;
  }
  bool has(const char* name) const {
    return std::any_of(all.begin(), all.end(), [&](const json& e) { return e["event"] == name; });
  }
};

TEST_F(UpdaterTest, DownloadVerifiesThenSwapsTheProgramFolder) {
  auto found = updater().check(std::chrono::seconds(10));
  // Tests the result before the value inside it, since reading the value of a failed check would
  // be wrong. The message is filled only when the check itself failed.
  ASSERT_TRUE(found && found.value()) << (found ? "" : found.error());
  Events events;
  auto done = updater().download_and_install(*found.value(), events.sink());
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(read(program_ / "lumora"), "new program");
  EXPECT_EQ(read(program_ / "notes.txt"), "new notes");
  EXPECT_EQ(read(program_ / "share/readme"), "hello");
  // The archive lists the program with mode 0755; losing the execute bit while unpacking would
  // leave a program that can't be started.
  EXPECT_TRUE((fs::status(program_ / "lumora").permissions() & fs::perms::owner_exec) !=
              fs::perms::none);
  EXPECT_EQ(names_in(root_), (std::vector<std::string>{"lumora"}));  // the old copy is gone
  ASSERT_FALSE(events.all.empty());
  EXPECT_EQ(events.all.front(),
            (json{{"event", "Started"}, {"data", {{"contentLength", archive_.size()}}}}));
  EXPECT_EQ(events.all.back(), (json{{"event", "Finished"}}));
  // The sum matches only if no chunk is left out or reported twice.
  EXPECT_EQ(events.progress_total(), archive_.size());
}

TEST_F(UpdaterTest, NothingIsWrittenIntoPlaceWhenTheDownloadIsNotTheSignedArchive) {
  auto tampered = archive_;
  // Flips a single bit in the middle and keeps the length, so the signature is the only check that
  // can tell the two archives apart.
  tampered[tampered.size() / 2] ^= 0x40;
  auto empty_program = lumora::testing::make_targz({{"notes.txt", "no program here"}});
  // The program itself is present, so the refusal comes from the link: from the program folder,
  // ../../etc climbs past root_.
  auto link_out = lumora::testing::make_targz(
      {{"lumora", "new", TarEntry::Kind::File, 0755}, {"lib", "../../etc", TarEntry::Kind::Link}});
  struct Case {
    const char* name;
    Reply archive;
    std::string signed_bytes;  // what the signature covers, when not the served bytes
    std::string error;
    bool finished;  // whether the download itself completed
  };
  std::vector<Case> cases = {
      {"tampered archive", Reply{200, bytes(tampered), "application/gzip"}, "",
       "signature does not match its contents", true},
      {"dropped connection",
       Reply{200, bytes(archive_), "application/gzip", Reply::Mode::DropHalfway}, "",
       "the download stopped partway", false},
      {"archive gone", Reply{404, "gone"}, "", "could not fetch the update archive", false},
      {"signed archive without the program", Reply{200, bytes(empty_program), "application/gzip"},
       bytes(empty_program), "lumora was not found in the archive", true},
      {"signed archive with a link out of the folder",
       Reply{200, bytes(link_out), "application/gzip"}, bytes(link_out),
       "outside the program folder", true},
  };
  for (const auto& c : cases) {
    // An empty field means the signature covers the genuine archive while something else may be
    // served. The last two rows sign what they serve, so they pass verification and fail later, on
    // the contents.
    std::string signed_bytes = c.signed_bytes.empty() ? bytes(archive_) : c.signed_bytes;
    publish("1.0.0",
            key_.sign_base64(std::span<const std::uint8_t>(
                                 reinterpret_cast<const std::uint8_t*>(signed_bytes.data()),
                                 signed_bytes.size()),
                             tc("1.0.0")));
    serve("/lumora.tar.gz", c.archive);
    auto found = updater().check(std::chrono::seconds(10));
    // check() succeeds in every row, even with the archive gone, because it judges the manifest
    // and signature without needing the archive's bytes.
    ASSERT_TRUE(found && found.value()) << c.name;
    Events events;
    auto done = updater().download_and_install(*found.value(), events.sink());
    ASSERT_FALSE(done) << c.name;
    EXPECT_NE(done.error().find(c.error), std::string::npos) << c.name << ": " << done.error();
    // Finished marks the end of the download, not of the installation: a tampered archive arrives
    // whole and is refused afterwards, while a dropped connection never gets that far.
    EXPECT_EQ(events.has("Finished"), c.finished) << c.name;
    expect_untouched();
  }
}

TEST_F(UpdaterTest, ALengthOverTheLimitIsRefusedBeforeTheBodyIsRead) {
  serve("/lumora.tar.gz", Reply{200, bytes(archive_), "application/gzip", Reply::Mode::Oversized});
  auto found = updater().check(std::chrono::seconds(10));
  ASSERT_TRUE(found && found.value());
  Events events;
  auto done = updater().download_and_install(*found.value(), events.sink());
  ASSERT_FALSE(done);
  EXPECT_NE(done.error().find("the update archive is larger than"), std::string::npos)
      << done.error();
  // The declared length is judged before the download is announced, so the page isn't shown a
  // download that can't proceed.
  EXPECT_FALSE(events.has("Started"));
  EXPECT_EQ(events.progress_total(), 0u);
  expect_untouched();
}

TEST_F(UpdaterTest, ThePageChecksAndInstallsThroughItsCapability) {
  // Called for its side effect: it builds app_.app and app_.platform, which are dereferenced just
  // below.
  auto& u = updater();
  (void)u;
  auto& app = *app_.app;
  auto& platform = *app_.platform;
  shell::WindowConfig main;
  main.label = "main";
  ASSERT_TRUE(app.build_window({main, {}, {}}));
  // The window has to be built first. The fake one records the scripts sent to it, which is how
  // the events are read back later.
  auto* window = dynamic_cast<shell::testing::FakeWindow*>(app.window("main").get());

  // The test's capability names only the main window, so the same command from the popover is
  // turned down.
  auto refused =
      shell::testing::call(app, platform, "plugin:updater|check", json::object(), "vessa-popover");
  EXPECT_EQ(refused.error(),
            "updater.check not allowed. Permissions associated with this command: "
            "updater:allow-check");

  auto checked =
      shell::testing::call(app, platform, "plugin:updater|check", json{{"timeout", 20000}}, "main");
  ASSERT_FALSE(checked.is_error()) << checked.error();
  const json& release = checked.value();
  EXPECT_EQ(release["version"], "1.0.0");
  EXPECT_EQ(release["currentVersion"], "0.9.4");
  EXPECT_EQ(release["body"], "  Faster sync.\n");
  EXPECT_EQ(release["date"], "2025-02-01T10:00:00Z");
  // The page doesn't get the update itself, only this number, and must send it back to install or
  // close the update.
  auto rid = release["rid"].get<std::uint64_t>();

  // Another window cannot use the main window's found update.
  auto elsewhere =
      shell::testing::call(app, platform, "plugin:updater|download_and_install",
                           json{{"rid", rid}, {"onEvent", {{"__channel__", 7u}}}}, "vessa-orb");
  EXPECT_TRUE(elsewhere.is_error());

  auto installed =
      shell::testing::call(app, platform, "plugin:updater|download_and_install",
                           json{{"rid", rid}, {"onEvent", {{"__channel__", 7u}}}}, "main");
  ASSERT_FALSE(installed.is_error()) << installed.error();
  // The command has no result of its own; progress travels through channel 7, the number passed as
  // onEvent.
  EXPECT_EQ(installed.value(), nullptr);
  EXPECT_EQ(read(program_ / "lumora"), "new program");
  platform.drain();
  auto scripts = window->scripts();
  // Three is the least a download can send: Started, at least one Progress and Finished. The
  // number of Progress events depends on how the data arrives, so only the two ends are compared.
  ASSERT_GE(scripts.size(), 3u);
  EXPECT_NE(scripts.front().find("channel(7,{\"event\":\"Started\",\"data\":{\"contentLength\":"),
            std::string::npos)
      << scripts.front();
  EXPECT_NE(scripts.back().find("channel(7,{\"event\":\"Finished\"})"), std::string::npos)
      << scripts.back();

  auto closed = shell::testing::call(app, platform, "plugin:updater|close", json{{"rid", rid}});
  EXPECT_FALSE(closed.is_error());
  // Closing gives up the handle, so the same number now fails with a message that tells the user
  // to check again.
  auto again = shell::testing::call(app, platform, "plugin:updater|download_and_install",
                                    json{{"rid", rid}, {"onEvent", {{"__channel__", 7u}}}});
  EXPECT_EQ(again.error(), "That update is no longer available. Check for updates again.");
}

// Calls install_archive directly, with neither server nor signature, so the refusals come from
// unpacking alone. The program sits in root/app, which leaves room in root to notice anything
// written outside it.
TEST(UpdateArchive, EntriesThatWouldLeaveTheProgramFolderAreRefused) {
  fs::path root = fs::temp_directory_path() / ("lumora-archive-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "app");
  std::ofstream(root / "app" / "lumora") << "old";
  struct Case {
    const char* name;
    std::vector<TarEntry> entries;
    std::string error;
  };
  const TarEntry program{"lumora", "new", TarEntry::Kind::File, 0755};
  // Links are judged by where they really lead. With here pointing to ".", the target here/..
  // looks as if it cancels out, but followed on disk it is the parent of the program folder. In
  // "link that climbs out", ../../.. from lib passes app and root and ends above both.
  std::vector<Case> cases = {
      {"parent component", {program, {"../escaped", "x"}}, "outside the program folder"},
      {"absolute path", {program, {"/tmp/lumora-escaped", "x"}}, "outside the program folder"},
      {"through a link",
       {program, {"out", ".", TarEntry::Kind::Link}, {"out/escaped", "x"}},
       "through a link"},
      {"absolute link",
       {program, {"out", root.string(), TarEntry::Kind::Link}},
       "outside the program folder"},
      {"link that climbs out",
       {program, {"lib/out", "../../..", TarEntry::Kind::Link}},
       "outside the program folder"},
      {"links that climb out together",
       {program, {"here", ".", TarEntry::Kind::Link}, {"out", "here/..", TarEntry::Kind::Link}},
       "outside the program folder"},
      {"not an archive", {}, "extract"},
  };
  for (const auto& c : cases) {
    // An empty entry list stands for data that isn't an archive at all: four plain letters, which
    // can't be unpacked.
    auto bytes = c.entries.empty() ? std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}
                                   : lumora::testing::make_targz(c.entries);
    auto done = shell::plugins::updater::install_archive(root / "app", "lumora", bytes);
    ASSERT_FALSE(done) << c.name;
    EXPECT_NE(done.error().find(c.error), std::string::npos) << c.name << ": " << done.error();
    // The valid program entry comes first in the archives, so unpacking straight into place would
    // already have overwritten the old one before the bad entry was reached.
    EXPECT_EQ(read(root / "app" / "lumora"), "old") << c.name;
    EXPECT_FALSE(fs::exists(root / "escaped")) << c.name;
    EXPECT_FALSE(fs::exists("/tmp/lumora-escaped")) << c.name;
    // Any temporary folder used for unpacking must be removed on failure too, or it would show up
    // here and disturb the next row.
    EXPECT_EQ(names_in(root), (std::vector<std::string>{"app"})) << c.name;
  }
  fs::remove_all(root);
}

}  // namespace
