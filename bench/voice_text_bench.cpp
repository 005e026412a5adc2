// Sentences per second through `normalise` and `sentences` over a long Markdown note, beside
// espeak-ng reading the same note to phonemes (`espeak-ng -q -x`), for a side-by-side figure.
// Usage: lumora_voice_text_bench [note.md] [copies]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "voice/text/normalise.hpp"
#include "voice/text/sentences.hpp"

// Times the text preparation of a repeated note, then espeak-ng reading the same note from a
// temporary file. Each side makes whole passes until two seconds have gone by. The first side runs
// in this process; the other starts a child for each pass, and that start-up is part of its time.
// Both rates use the sentence count from normalise and sentences, because espeak-ng's output is
// thrown away.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs espeak-ng over the file with its phoneme output discarded; false when it cannot run.
bool run_espeak(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"espeak-ng", "-q", "-x", "-f", path.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so anything but 0 means no child was started and
  // there is nothing to wait for.
  int rc = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  // Waiting here makes the call last as long as the child, so the caller's clock covers the whole
  // reading.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
  // The added newline keeps the last line of one copy from running into the first line of the
  // next.
  for (int i = 0; i < copies; ++i) note += one.str() + "\n";

  using app_lib::voice::text::normalise;
  using app_lib::voice::text::sentences;
  // Done once before the clock starts, so it also serves as a warm-up pass.
  const std::size_t per_note = sentences(normalise(note), 240).size();

  std::size_t total = 0;
  int runs = 0;
  auto start = Clock::now();
  while (seconds_since(start) < 2.0) {
    total += sentences(normalise(note), 240).size();
    ++runs;
  }
  double ours = seconds_since(start);
  std::printf("note: %zu bytes, %zu sentences\n", note.size(), per_note);
  std::printf("normalise + sentences: %d runs, %.0f sentences/s (%.2f ms a note)\n", runs,
              total / ours, 1000 * ours / runs);

  char temp[] = "/tmp/lumora-bench-XXXXXX.md";
  // The 3 is the length of ".md", which mkstemps leaves in place while it fills in the X's of
  // temp.
  int fd = mkstemps(temp, 3);
  if (fd < 0) return 1;
  if (write(fd, note.data(), note.size()) != static_cast<ssize_t>(note.size())) return 1;
  close(fd);
  int espeak_runs = 0;
  start = Clock::now();
  while (seconds_since(start) < 2.0 && run_espeak(temp)) ++espeak_runs;
  double theirs = seconds_since(start);
  unlink(temp);
  // If the first run fails, the loop ends with no passes; the benchmark still succeeds, with its
  // own figures already printed.
  if (espeak_runs == 0) {
    std::printf("espeak-ng -q -x: not available\n");
    return 0;
  }
  // For example, 400 sentences and 10 runs in 2.5 s print as 1600 sentences/s and 250 ms a note.
  std::printf("espeak-ng -q -x: %d runs, %.0f sentences/s (%.2f ms a note)\n", espeak_runs,
              per_note * espeak_runs / theirs, 1000 * theirs / espeak_runs);
  return 0;
}
