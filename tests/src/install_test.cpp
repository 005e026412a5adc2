/*
 * Checks how the app works out where it is installed, copies its bundle into Applications and
 * reopens itself from there. Tests set the fields of FakePlatform first, then call locate,
 * install_copy or move_to_applications, and afterwards inspect the recorded spawns and the files.
 * Paths, devices, mounts and environment values are scripted, but copies and successful renames
 * really happen, inside temporary folders. Version, mount table and plist parsing is checked
 * directly against known inputs. The last test leaves the fake aside and runs the relaunch script
 * in a real shell against a real process.
 */
#include "install.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "support/app_fixture.hpp"

namespace lumora_test {
namespace {

namespace fs = std::filesystem;
using namespace app_lib::install;

struct FakePlatform : Platform {
  std::optional<fs::path> exe;
  // A map is walked in sorted key order, not in the order of insertion, so of two matching
  // prefixes the shorter one wins.
  std::map<std::string, dev_t> devices;  // by path prefix; the first match wins
  // Every path, existing or not, gets this device unless a prefix matches, so by default
  // everything appears to be on one disk.
  dev_t default_device = 1;
  fs::path temp = "/tmp";
  std::map<std::string, std::string> environment;
  // When set, this is the volume for every path; otherwise volumes_root works it out from the path
  // text.
  std::optional<fs::path> root;
  std::vector<fs::path> mounts;
  fs::path applications = "/Applications";
  int fail_rename_call = -1;  // fail the n-th rename (0-based)
  // Counts failed attempts too and is never reset, so the index in fail_rename_call is over the
  // whole life of the object.
  int renames = 0;
  // A fixed number lets tests spell out names and arguments that contain the process id.
  int process = 4242;
  std::vector<std::vector<std::string>> spawned;
  std::string spawn_error;
  bool real_spawn = false;

  std::optional<fs::path> executable() const override { return exe; }
  std::optional<dev_t> device(const fs::path& p) const override {
    for (const auto& [prefix, dev] : devices)
      if (p.string().rfind(prefix, 0) == 0) return dev;
    return default_device;
  }
  fs::path temp_dir() const override { return temp; }
  std::optional<std::string> env(const char* name) const override {
    auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
  std::optional<fs::path> volume_root(const fs::path& p) const override {
    return root ? root : volumes_root(p);
  }
  std::vector<fs::path> image_mounts() const override { return mounts; }
  fs::path system_applications() const override { return applications; }
  std::error_code rename(const fs::path& from, const fs::path& to) override {
    // The count is compared before it goes up: with fail_rename_call at 1, call 0 goes through,
    // call 1 fails and later calls work again. The default of -1 matches no call.
    if (renames++ == fail_rename_call) return std::make_error_code(std::errc::permission_denied);
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
  }
  int pid() const override { return process; }
  std::string spawn_detached(const std::vector<std::string>& argv) override {
    // Recorded before the outcome is decided, so a start that fails is still visible to the test.
    spawned.push_back(argv);
    if (real_spawn) return system_platform().spawn_detached(argv);
    // An empty string means the program was started; anything else is the reason it was not.
    return spawn_error;
  }
};

// Several rows are near misses. Lumora.apps does not end in .app, a bare MacOS/lumora has no
// bundle above it, and /ApplicationsOld merely begins like /Applications, so whole path components
// must be compared. The same path under the home folder changes from applications to elsewhere
// when HOME is not set.
TEST(Locate, KindTable) {
  struct Case {
    const char* exe;
    bool other_device;
    bool image;
    std::optional<std::string> home;
    const char* kind;
    bool can_update;
  } cases[] = {
      {nullptr, false, false, "/home/s", "unbundled", true},
      {"/opt/lumora/bin/lumora", false, false, "/home/s", "unbundled", true},
      {"/x/Lumora.apps/Contents/MacOS/lumora", false, false, "/home/s", "unbundled", true},
      {"MacOS/lumora", false, false, "/home/s", "unbundled", true},
      {"/Applications/Lumora.app/Contents/MacOS/lumora", false, false, "/home/s", "applications",
       true},
      {"/ApplicationsOld/Lumora.app/Contents/MacOS/lumora", false, false, "/home/s", "elsewhere",
       true},
      {"/home/s/Applications/Lumora.app/Contents/MacOS/lumora", false, false, "/home/s",
       "applications", true},
      {"/home/s/Applications/Lumora.app/Contents/MacOS/lumora", false, false, std::nullopt,
       "elsewhere", true},
      {"/home/s/Downloads/Lumora.app/Contents/MacOS/lumora", false, false, "/home/s", "elsewhere",
       true},
      {"/private/var/folders/AppTranslocation/X/d/Lumora.app/Contents/MacOS/lumora", false, false,
       "/home/s", "translocated", false},
      {"/Volumes/Lumora/Lumora.app/Contents/MacOS/lumora", true, true, "/home/s", "disk_image",
       false},
      {"/Volumes/Backup/Lumora.app/Contents/MacOS/lumora", true, false, "/home/s", "other_disk",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe ? c.exe : "(unreadable)");
    FakePlatform p;
    if (c.exe) p.exe = fs::path(c.exe);
    if (c.home) p.environment["HOME"] = *c.home;
    // Device 9 differs from the default 1, which puts paths under /Volumes/ on another disk.
    if (c.other_device) p.devices["/Volumes/"] = 9;
    // The unrelated mount comes first, so the right one has to be found by comparison and not by
    // taking the first entry.
    if (c.image) p.mounts = {"/Volumes/Other", "/Volumes/Lumora"};
    auto loc = locate(p);
    EXPECT_EQ(loc.kind, c.kind);
    EXPECT_EQ(loc.can_self_update, c.can_update);
    // Every kind except unbundled must come with the bundle's path.
    EXPECT_EQ(loc.bundle.has_value(), std::string(c.kind) != "unbundled");
  }
}

TEST(Locate, AProgramInAnInstallPrefixWithItsDesktopEntryIsInstalled) {
  // The process id in the name keeps test programs that run at the same time out of each other's
  // folders.
  fs::path prefix = fs::temp_directory_path() / ("lumora-prefix-" + std::to_string(::getpid()));
  fs::remove_all(prefix);
  fs::create_directories(prefix / "lib/lumora");
  FakePlatform p;
  p.environment["HOME"] = "/home/s";
  // The program file itself is never created; the result depends on its path and on the desktop
  // entry beside lib.
  p.exe = prefix / "lib/lumora/lumora";
  // Without the entry the menu reads, the folder is only a folder.
  EXPECT_EQ(locate(p).kind, "unbundled");
  fs::create_directories(prefix / "share/applications");
  std::ofstream(prefix / "share/applications/com.torvinkestly.lumora.desktop")
      << "[Desktop Entry]\n";
  auto loc = locate(p);
  EXPECT_EQ(loc.kind, "applications");
  EXPECT_TRUE(loc.can_self_update);
  // In this layout the bundle is the folder that holds the program, as there is no .app folder to
  // name.
  EXPECT_EQ(loc.bundle, prefix / "lib/lumora");
  // Another program's folder under lib is not Lumora's install.
  p.exe = prefix / "lib/other/lumora";
  EXPECT_EQ(locate(p).kind, "unbundled");
  fs::remove_all(prefix);
}

TEST(Locate, ImagesAreListedOnlyForABundleOnAnotherDevice) {
  struct CountingPlatform : FakePlatform {
    // Mutable because image_mounts is const in the interface but has to count its calls.
    mutable int asked = 0;
    std::vector<fs::path> image_mounts() const override {
      ++asked;
      return {};
    }
  } p;
  p.exe = fs::path("/home/s/Lumora.app/Contents/MacOS/lumora");
  locate(p);
  EXPECT_EQ(p.asked, 0);
  p.devices["/home/"] = 7;
  // The bundle is now on another device, but its path is not under /Volumes, so volume_root gives
  // nothing. With no volume to compare, the images need not be listed.
  EXPECT_EQ(locate(p).kind, "other_disk");
  p.root = fs::path("/media/s/disk");
  locate(p);
  // One listing in three calls: only the last had both another device and a known volume.
  EXPECT_EQ(p.asked, 1);
}

TEST(VersionKey, Table) {
  struct Case {
    const char* text;
    VersionKey key;
  } cases[] = {{"1.4.2", {1, 4, 2}},
               {"1.4", {1, 4, 0}},
               {"2.0.0-beta.3", {2, 0, 0}},
               {"", {0, 0, 0}},
               {"1.2a.0", {1, 0, 0}},
               {"+1.+2.3", {0, 1, 0}},
               {"1.+.3", {1, 0, 0}},
               {"1+2+3", {1, 2, 3}},
               {"0.9.4", {0, 9, 4}},
               {"18446744073709551616.1.1", {0, 1, 1}},
               {"18446744073709551615.0.0", {UINT64_MAX, 0, 0}},
               {"1.-2.3", {1, 0, 2}},
               {" 1.2.3", {0, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(version_key(c.text), c.key);
  }
  // The parts compare as numbers. As plain text 1.4.10 would sort before 1.4.2.
  EXPECT_LT(version_key("1.4.2"), version_key("1.4.10"));
  EXPECT_GT(version_key("1.5.0"), version_key("1.4.10"));
}

TEST(VolumesAndMounts, Parsing) {
  EXPECT_EQ(volumes_root("/Volumes/Lumora/Lumora.app"), fs::path("/Volumes/Lumora"));
  // The folder that holds the volumes is not itself a volume, so at least one more component is
  // needed.
  EXPECT_EQ(volumes_root("/Volumes"), std::nullopt);
  EXPECT_EQ(volumes_root("Volumes/X/y"), std::nullopt);
  EXPECT_EQ(volumes_root("/Users/x"), std::nullopt);
  // The rows have the layout of Linux's mountinfo. The fifth field is the mount point and the file
  // system type follows a lone dash. The number of fields before the dash varies, as shared:1
  // shows, so the type cannot be found by a fixed position.
  std::string table =
      "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
      "80 22 7:0 / /media/s/Lumora\\040Disk ro,relatime - iso9660 /dev/loop0 ro\r\n"
      "81 22 8:17 / /media/s/usb rw - vfat /dev/sdb1 rw\n"
      "82 22 7:1 / /mnt/image rw shared:1 - squashfs /dev/loop1 ro\n";
  // The iso9660 and squashfs rows are kept, the ext4 and vfat rows dropped. The escape \040 is
  // octal for a space and has to be decoded to give a usable path, and the row that ends in a
  // carriage return must still parse.
  EXPECT_EQ(parse_image_mounts(table),
            (std::vector<fs::path>{"/media/s/Lumora Disk", "/mnt/image"}));
}

fs::path temp_root() {
  // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/lumora-install-XXXXXX";
  return fs::path(::mkdtemp(tmpl));
}

void write(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << content;
}

// A missing file reads as an empty string, so a comparison with expected content fails normally
// instead of throwing.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the smallest bundle the code accepts. The marker file tells afterwards which of two
// copies is in place, and the spaces around the version and the escaped ampersand in the name give
// the plist reader something to trim and decode.
void make_bundle(const fs::path& bundle, const std::string& id, const std::string& version,
                 const std::string& marker) {
  write(bundle / "Contents/Info.plist",
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
        "  <key>CFBundleIdentifier</key>\n  <string>" +
            id +
            "</string>\n"
            "  <key>CFBundleShortVersionString</key><string> " +
            version +
            " </string>\n"
            "  <key>CFBundleName</key><string>Lumora &amp; co</string>\n</dict></plist>\n");
  write(bundle / "Contents/MacOS/lumora", "#!/bin/sh\n");
  // The stream creates the file without execute permission. It is added here so that tests can
  // check whether a copy keeps it.
  fs::permissions(bundle / "Contents/MacOS/lumora", fs::perms::owner_all);
  write(bundle / "Contents/Resources/marker", marker);
}

// Looks only at direct children, where the temporary names for copying, moving aside and probing
// for write access would appear. The folder must exist, because the iterator throws otherwise.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    auto n = e.path().filename().string();
    if (n.find(".incoming-") != std::string::npos || n.find(".old-") != std::string::npos ||
        n.find(".lumora-write-check-") != std::string::npos)
      out.push_back(n);
  }
  return out;
}

TEST(PlistValue, ReadsStringsTrimmedAndDecoded) {
  auto root = temp_root();
  make_bundle(root / "Lumora.app", "com.torvinkestly.lumora", "1.2.3", "x");
  EXPECT_EQ(plist_value(root / "Lumora.app", "CFBundleIdentifier"), "com.torvinkestly.lumora");
  EXPECT_EQ(plist_value(root / "Lumora.app", "CFBundleShortVersionString"), "1.2.3");
  EXPECT_EQ(plist_value(root / "Lumora.app", "CFBundleName"), "Lumora & co");
  EXPECT_EQ(plist_value(root / "Lumora.app", "Missing"), std::nullopt);
  // A bundle that is not there gives the same empty result as a key that is not there.
  EXPECT_EQ(plist_value(root / "Nothing.app", "CFBundleIdentifier"), std::nullopt);
  fs::remove_all(root);
}

// These tests call install_copy directly, so the identifier and version checks of
// move_to_applications play no part. Applications starts out existing but empty.
class InstallCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp_root();
    source = root / "Downloads/Lumora.app";
    apps = root / "Applications";
    make_bundle(source, "com.torvinkestly.lumora", "0.9.4", "new");
    fs::create_directories(apps);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root, source, apps;
  FakePlatform p;
};

TEST_F(InstallCopy, FreshCopyLandsWithNothingLeftBeside) {
  EXPECT_EQ(install_copy(p, source, apps / "Lumora.app"), "");
  EXPECT_EQ(read(apps / "Lumora.app/Contents/Resources/marker"), "new");
  // The copy has to keep the execute permission, or the installed program could not be started.
  EXPECT_TRUE(fs::status(apps / "Lumora.app/Contents/MacOS/lumora").permissions() ==
              fs::perms::owner_all);
  EXPECT_TRUE(leftovers(apps).empty());
}

TEST_F(InstallCopy, AnOlderCopyIsReplacedAndAStaleIncomingRemovedFirst) {
  make_bundle(apps / "Lumora.app", "com.torvinkestly.lumora", "0.9.0", "old");
  // The suffix is the fake's process id, so this is the very folder name the copy is about to use.
  // Left in place, its stale file would end up inside the new bundle.
  write(apps / ".Lumora.app.incoming-4242/stale", "x");
  EXPECT_EQ(install_copy(p, source, apps / "Lumora.app"), "");
  EXPECT_EQ(read(apps / "Lumora.app/Contents/Resources/marker"), "new");
  EXPECT_TRUE(leftovers(apps).empty());
}

TEST_F(InstallCopy, ACopyFailureCleansUp) {
  EXPECT_EQ(install_copy(p, root / "missing.app", apps / "Lumora.app"),
            "Could not copy Lumora into Applications");
  // The failed copy must remove its own partial folder as well as leave no Lumora.app behind.
  EXPECT_TRUE(leftovers(apps).empty());
  EXPECT_FALSE(fs::exists(apps / "Lumora.app"));
}

TEST_F(InstallCopy, AFailedFinalRenameRestoresTheOldCopy) {
  make_bundle(apps / "Lumora.app", "com.torvinkestly.lumora", "0.9.0", "old");
  // With an old copy present, call 0 moves it aside and call 1 puts the new one in place. Only
  // call 1 fails, so the later rename that brings the old copy back succeeds.
  p.fail_rename_call = 1;  // the second rename: incoming into place
  auto err = install_copy(p, source, apps / "Lumora.app");
  // Only the start is compared, since the rest is the system's own error text.
  EXPECT_TRUE(err.starts_with("Could not put Lumora in Applications: ")) << err;
  EXPECT_EQ(read(apps / "Lumora.app/Contents/Resources/marker"), "old");
  EXPECT_TRUE(leftovers(apps).empty());
}

TEST_F(InstallCopy, AFailedMoveAsideLeavesTheOldCopyInPlace) {
  make_bundle(apps / "Lumora.app", "com.torvinkestly.lumora", "0.9.0", "old");
  // Call 0 is the move aside. It fails before the old copy has been touched, so there is nothing
  // to restore, only the incoming copy to remove.
  p.fail_rename_call = 0;
  auto err = install_copy(p, source, apps / "Lumora.app");
  EXPECT_TRUE(err.starts_with("Could not replace the Lumora already in Applications: ")) << err;
  EXPECT_EQ(read(apps / "Lumora.app/Contents/Resources/marker"), "old");
  EXPECT_TRUE(leftovers(apps).empty());
}

TEST_F(InstallCopy, AFailedFirstPlacementCleansUp) {
  // Without an old copy there is no move aside, so call 0 is already the final placement. The same
  // index as in the test above therefore gives a different message.
  p.fail_rename_call = 0;
  auto err = install_copy(p, source, apps / "Lumora.app");
  EXPECT_TRUE(err.starts_with("Could not put Lumora in Applications: ")) << err;
  EXPECT_TRUE(leftovers(apps).empty());
}

// Runs the whole move against a real app object. The base SetUp comes first because move() needs
// that object, and the base TearDown comes last. Neither the Applications folder nor the home
// folder is created, so the move has to create what it uses.
class MoveToApplications : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    root = temp_root();
    source = root / "Downloads/Lumora.app";
    make_bundle(source, "com.torvinkestly.lumora", "0.9.4", "new");
    p.exe = source / "Contents/MacOS/lumora";
    p.applications = root / "Applications";
    p.environment["HOME"] = (root / "home").string();
  }
  void TearDown() override {
    fs::remove_all(root);
    AppFixture::TearDown();
  }
  std::string move() { return move_to_applications(*app, p); }

  fs::path root, source;
  FakePlatform p;
};

TEST_F(MoveToApplications, CopiesRelaunchesWithTheExactArgumentsAndExits) {
  LogCapture logs;
  EXPECT_EQ(move(), "");
  EXPECT_EQ(read(root / "Applications/Lumora.app/Contents/Resources/marker"), "new");
  ASSERT_EQ(p.spawned.size(), 1u);
  // After -c and the script, the shell takes the next words as $0, $1 and so on: sh, the process
  // id to wait for, the bundle to open, the volume to detach and the program name. The volume is
  // empty because the source was not on a disk image.
  EXPECT_EQ(p.spawned[0],
            (std::vector<std::string>{"/bin/sh", "-c", kRelaunchScript, "sh", "4242",
                                      (root / "Applications/Lumora.app").string(), "", "lumora"}));
  // Exactly one quit with code 0. The script waits for this process to end, so without the quit
  // the copy would not start.
  EXPECT_EQ(platform->quits, std::vector<int>{0});
  EXPECT_TRUE(
      logs.has("app_lib::install: moved to " + (root / "Applications").string() + ", relaunching"));
  EXPECT_TRUE(leftovers(root / "Applications").empty());
}

TEST_F(MoveToApplications, FromADiskImageTheVolumeIsPassedToDetach) {
  p.devices[root.string()] = 5;
  // The test folder is not under /Volumes, so the volume has to be given; it matches the mount
  // listed on the next line.
  p.root = root / "Downloads";
  p.mounts = {root / "Downloads"};
  EXPECT_EQ(locate(p).kind, "disk_image");
  EXPECT_EQ(move(), "");
  ASSERT_EQ(p.spawned.size(), 1u);
  // Index 6 is $3 of the script, the volume to detach.
  EXPECT_EQ(p.spawned[0][6], (root / "Downloads").string());
}

TEST_F(MoveToApplications, AlreadyInApplicationsDoesNothing) {
  // The bundle does not exist on disk here; its path alone is enough for it to count as installed.
  p.exe = p.applications / "Lumora.app/Contents/MacOS/lumora";
  EXPECT_EQ(move(), "");
  EXPECT_TRUE(p.spawned.empty());
  EXPECT_TRUE(platform->quits.empty());
}

TEST_F(MoveToApplications, UnbundledHasNothingToMove) {
  p.exe = root / "build/src/lumora";
  EXPECT_EQ(move(), "Lumora is not running from an app, so there is nothing to move");
}

TEST_F(MoveToApplications, AnUnwritableSystemFolderFallsBackToTheHomeFolder) {
  // A regular file cannot hold a folder, so creating Applications below it fails even for a user
  // with full rights.
  write(root / "blocker", "a file where a folder should be");
  p.applications = root / "blocker/Applications";
  EXPECT_EQ(move(), "");
  EXPECT_TRUE(fs::exists(root / "home/Applications/Lumora.app/Contents/Info.plist"));
  // Without HOME there is no second folder to try, so the first failure becomes the answer.
  p.environment.erase("HOME");
  p.exe = source / "Contents/MacOS/lumora";
  EXPECT_EQ(move(), "This computer would not let Lumora write to Applications");
}

TEST_F(MoveToApplications, SomethingElseOfTheSameNameIsLeftUntouched) {
  // The version is higher than the source's. If versions were compared first, this bundle would
  // pass as a newer Lumora and be opened.
  make_bundle(root / "Applications/Lumora.app", "com.example.other", "9.9.9", "foreign");
  EXPECT_EQ(move(),
            "Applications already has something called Lumora.app that is not Lumora. Move it and "
            "try again");
  // Without the plist no identifier can be read, and an unknown bundle is treated as foreign
  // rather than as a broken Lumora to overwrite.
  fs::remove(root / "Applications/Lumora.app/Contents/Info.plist");
  EXPECT_EQ(move(),
            "Applications already has something called Lumora.app that is not Lumora. Move it and "
            "try again");
  EXPECT_EQ(read(root / "Applications/Lumora.app/Contents/Resources/marker"), "foreign");
  EXPECT_TRUE(p.spawned.empty());
}

// The source is 0.9.4. Only a lower installed version is replaced; an equal or higher one stays.
// An empty version counts as 0.0.0 and is therefore replaced.
TEST_F(MoveToApplications, VersionsDecideWhetherToCopy) {
  struct Case {
    const char* installed;
    const char* marker_after;
  } cases[] = {{"0.9.3", "new"}, {"0.9.4", "installed"}, {"1.5.0", "installed"}, {"", "new"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installed);
    fs::remove_all(root / "Applications");
    make_bundle(root / "Applications/Lumora.app", "com.torvinkestly.lumora", c.installed,
                "installed");
    // The fake is shared by all rounds, so earlier spawns would spoil the count below.
    p.spawned.clear();
    EXPECT_EQ(move(), "");
    EXPECT_EQ(read(root / "Applications/Lumora.app/Contents/Resources/marker"), c.marker_after);
    EXPECT_EQ(p.spawned.size(), 1u);  // the installed copy is the one reopened either way
  }
}

TEST_F(MoveToApplications, ARelaunchThatCannotStartIsReported) {
  p.spawn_error = "No such file or directory";
  EXPECT_EQ(move(),
            "Copied, but could not reopen Lumora: No such file or directory. Open it from "
            "Applications");
  // The app stays open when the copy cannot be started, so the student is not left with nothing
  // running and can read the message.
  EXPECT_TRUE(platform->quits.empty());
}

TEST(Relaunch, TheScriptWaitsForTheOldProcessThenStartsTheCopy) {
  auto root = temp_root();
  auto bundle = root / "Applications/Lumora.app";
  fs::path log = root / "started";
  // The program in the bundle is a small script that writes down how many arguments it got and the
  // first of them, which makes both the start and the arguments visible in a file.
  write(bundle / "Contents/MacOS/lumora",
        "#!/bin/sh\necho \"started $# $1\" > '" + log.string() + "'\n");
  fs::permissions(bundle / "Contents/MacOS/lumora", fs::perms::owner_all);
  // The child plays the old app: it sleeps for 600 ms and then leaves through _exit, which skips
  // the test program's own exit handlers. Its process id stays taken until waitpid collects it
  // further down.
  pid_t waiter = ::fork();
  if (waiter == 0) {
    ::usleep(600 * 1000);
    ::_exit(0);
  }
  auto err =
      system_platform().spawn_detached({"/bin/sh", "-c", kRelaunchScript, "sh",
                                        std::to_string(waiter), bundle.string(), "", "lumora"});
  ASSERT_EQ(err, "");
  ::usleep(300 * 1000);
  // Checked about 300 ms in, halfway through the child's sleep, so a script that did not wait
  // would already have written the file.
  EXPECT_FALSE(fs::exists(log));  // the old process still runs
  ::waitpid(waiter, nullptr, 0);
  // Polls for up to 5 seconds, 50 times 100 ms, and stops as soon as the file appears.
  for (int i = 0; i < 50 && !fs::exists(log); ++i) ::usleep(100 * 1000);
  // Zero arguments and an empty $1, which leaves the space before the newline: the values given to
  // the script are not passed on to the app.
  EXPECT_EQ(read(log), "started 0 \n");
  fs::remove_all(root);
}

}  // namespace
}  // namespace lumora_test
