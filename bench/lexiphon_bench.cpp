// Phonemes per second through Lexiphon over a long note (normalised and cut into sentences as
// the voice does), American and British, beside espeak-ng's IPA output on the same sentences.
// Usage: lexiphon_bench [note.md] [copies]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lexiphon/g2p.hpp"
#include "lexiphon/utf8.hpp"
#include "voice/text/normalise.hpp"
#include "voice/text/sentences.hpp"

// Gives two phonemisers the same sentences and compares their rates. The repeated note is cut into
// sentences once, and these are also written one per line to a temporary file. For each accent,
// Lexiphon then runs in this process over the sentences, and espeak-ng runs as a child process
// over the file, each in whole passes until two seconds have gone by. Both outputs go through the
// same symbol count. The espeak-ng figure includes starting a process on each pass, while
// Lexiphon's build time is printed apart.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Phoneme symbols of a phoneme string: everything but white space and stress marks.
std::size_t symbols(std::string_view phonemes) {
  std::size_t n = 0;
  // Counts code points, since IPA letters and stress marks take several bytes in UTF-8: "həlˈO" is
  // 7 bytes but counts as 4 symbols.
  for (char32_t c : lexiphon::utf8::decode(phonemes)) {
    if (c != U' ' && c != U'\n' && c != U'ˈ' && c != U'ˌ') ++n;
  }
  return n;
}

// espeak-ng's IPA for the file, or nothing when it cannot run.
std::optional<std::string> espeak_ipa(const std::string& path, const char* voice) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"espeak-ng", "-q", "--ipa", "-v", voice, "-f", path.c_str(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child holds its own copy of the write end. Unless the parent drops this one, the read loop
  // below never sees end of file.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  // Drains the pipe before waiting: a child with more output than the pipe holds would block on
  // its write while the parent blocked in waitpid.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that was killed or exited with an error yields nothing, so partial output is not
  // counted as a pass.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string note_path = argc > 1 ? argv[1] : LUMORA_BENCH_NOTE;
  int copies = argc > 2 ? std::atoi(argv[2]) : 20;
  std::ifstream in(note_path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << note_path << "\n";
    return 1;
  }
  std::stringstream one;
  one << in.rdbuf();
  std::string note;
  for (int i = 0; i < copies; ++i) note += one.str() + "\n";
  const std::vector<std::string> pieces =
      app_lib::voice::text::sentences(app_lib::voice::text::normalise(note), 240);
  std::printf("note: %zu bytes, %zu sentences\n", note.size(), pieces.size());

  char temp[] = "/tmp/lexiphon-bench-XXXXXX.txt";
  // The 4 is the length of ".txt", which mkstemps keeps. It fills in the X's in place, so temp
  // then holds the real path.
  int fd = mkstemps(temp, 4);
  if (fd < 0) return 1;
  std::string text;
  for (const std::string& s : pieces) text += s + "\n";
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 1;
  close(fd);

  for (bool british : {false, true}) {
    auto build = Clock::now();
    const lexiphon::G2P g2p(british);
    const double load = seconds_since(build);
    std::size_t count = 0;
    std::size_t unread = 0;
    int runs = 0;
    auto start = Clock::now();
    // The clock is checked only between passes, so a pass is never cut short; the rates use the
    // real elapsed time, which runs a little past two seconds.
    while (seconds_since(start) < 2.0) {
      for (const std::string& s : pieces) {
        auto r = g2p.g2p(s);
        if (auto* out = std::get_if<lexiphon::G2POutput>(&r)) {
          count += symbols(out->phonemes);
          for (std::size_t at = 0; (at = out->phonemes.find("❓", at)) != std::string::npos; ++at) {
            ++unread;
          }
        }
      }
      ++runs;
    }
    const double ours = seconds_since(start);
    // Each pass reads the same sentences, so dividing by runs gives the unread marks of one note:
    // 12 marks over 3 runs print as 4.
    std::printf(
        "lexiphon %s: built in %.2f s; %d runs, %.0f phonemes/s (%.2f ms a note), %zu "
        "tokens unread\n",
        british ? "en-GB" : "en-US", load, runs, count / ours, 1000 * ours / runs,
        unread / static_cast<std::size_t>(runs));

    const char* voice = british ? "en-gb" : "en-us";
    int espeak_runs = 0;
    std::size_t theirs_count = 0;
    start = Clock::now();
    while (seconds_since(start) < 2.0) {
      auto ipa = espeak_ipa(temp, voice);
      if (!ipa) break;
      theirs_count += symbols(*ipa);
      ++espeak_runs;
    }
    const double theirs = seconds_since(start);
    if (espeak_runs == 0) {
      std::printf("espeak-ng --ipa -v %s: not available\n", voice);
      continue;
    }
    std::printf("espeak-ng --ipa -v %s: %d runs, %.0f phonemes/s (%.2f ms a note)\n", voice,
                espeak_runs, theirs_count / theirs, 1000 * theirs / espeak_runs);
  }
  unlink(temp);
  return 0;
}
