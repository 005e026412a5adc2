/*
 * Records mono audio as a chain of chunk files and keeps the list that places them on one
 * timeline. Buffers arrive through Sink::append, which averages them down to about 48 kHz at most
 * and feeds the open chunk's encoder, while rotate() and finish() exchange that chunk through
 * Sink::swap. The slot and the held audio are touched only under the sink's lock; the timeline and
 * the chunk list stay outside it. start() comes first, and finish() closes the last chunk and
 * gives up the id.
 */
#include "recordings/audio.hpp"

#include <cmath>
#include <system_error>

#include "shell/log.hpp"

namespace app_lib::recordings::audio {
namespace {

// Allocated when the chunk opens, so write() allocates on the audio thread only if one call yields
// more output frames than this.
constexpr std::size_t kScratchFrames = 8192;
// Audio at a new input rate waits here until the next tick opens a chunk at that rate.
constexpr double kHeldSeconds = 5;

// A clock that was set back gives 0 instead of a huge unsigned difference.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

bool same_rate(double a, double b) { return std::fabs(a - b) <= 0.5; }

}  // namespace

// The 0.01 forgives a rate slightly above a multiple: 96100 Hz gives 2.002, so factor 2 and 48050
// Hz, not factor 3. Just above the limit, 48001 Hz would round to 1 and is raised to 2.
Decimation decimation(double input_rate) {
  if (input_rate <= 48000.5) return {1, input_rate};
  auto factor = static_cast<std::uint64_t>(std::ceil(input_rate / 48000 - 0.01));
  if (factor < 2) factor = 2;
  return {factor, input_rate / static_cast<double>(factor)};
}

std::uint64_t duration_ms(std::uint64_t frames, double rate) {
  return static_cast<std::uint64_t>(std::llround(static_cast<double>(frames) * 1000.0 / rate));
}

shell::Result<Open> open_chunk(const fs::path& folder, std::uint64_t index, double input_rate,
                               const Encoders& encoders) {
  using R = shell::Result<Open>;
  Open chunk;
  chunk.name = chunk_name(index);
  fs::path path = folder / chunk.name;
  Decimation d = decimation(input_rate);
  // Catches a zero or negative input rate, which decimation() passes through unchanged.
  if (!(d.output_rate > 0)) return R::failure("file");
  chunk.file = encoders ? encoders(path, d.output_rate) : nullptr;
  if (!chunk.file) return R::failure("file");
  chunk.scratch.resize(kScratchFrames);
  chunk.input_rate = input_rate;
  chunk.output_rate = d.output_rate;
  chunk.factor = d.factor;
  return chunk;
}

void Sink::fail(Open& chunk) {
  chunk.failed = true;
  stopped_.store(true);
}

// Averages groups of `factor` frames; an unfinished group stays in `sum` and `pending` for the
// next call. With factor 2, one frame pending and four new ones, two frames go out and one waits.
void Sink::write(Open& chunk, const float* samples, std::size_t frames, std::size_t stride) {
  std::uint64_t out = (chunk.pending + frames) / chunk.factor;
  if (out == 0) {
    for (std::size_t i = 0; i < frames; ++i) chunk.sum += samples[i * stride];
    chunk.pending += frames;
    return;
  }
  if (chunk.scratch.size() < out)
    chunk.scratch.resize(std::max<std::size_t>(out, 2 * chunk.scratch.size()));
  std::size_t stored = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    chunk.sum += samples[i * stride];
    if (++chunk.pending == chunk.factor) {
      chunk.scratch[stored++] = chunk.sum / static_cast<float>(chunk.factor);
      chunk.sum = 0;
      chunk.pending = 0;
    }
  }
  // Refused frames are not counted, so the listed duration covers only what the encoder accepted.
  if (!chunk.file->write(chunk.scratch.data(), stored)) return fail(chunk);
  chunk.frames += stored;
}

void Sink::append(const speech::AudioBuffer& buffer) {
  std::lock_guard guard(lock_);
  if (!slot_ || buffer.frames == 0) return;
  // Fails a chunk once only, since raising the flag again after take_stopped() would report the
  // same loss twice.
  if (!buffer.samples) return slot_->failed ? void() : fail(*slot_);
  std::size_t stride = buffer.channels > 0 ? buffer.channels : 1;  // the first channel only
  if (same_rate(buffer.rate, slot_->input_rate)) {
    if (slot_->failed) return;
    if (held_rate_) {
      // The rate went back before a chunk took the held audio; it cannot go in between.
      held_rate_.reset();
      held_.clear();
      stopped_.store(true);
    }
    return write(*slot_, buffer.samples, buffer.frames, stride);
  }
  // The input changed rate (another device): keep the audio for the chunk the next tick opens at
  // the new rate rather than failing this one.
  if (!held_rate_ || !same_rate(*held_rate_, buffer.rate)) {
    if (held_rate_) stopped_.store(true);
    held_rate_ = buffer.rate;
    held_.clear();
    held_overflowed_ = false;
  }
  // At 48000 Hz this is 240000 samples; a buffer that would pass the limit is dropped whole, and
  // the loss is reported once.
  auto limit = static_cast<std::size_t>(buffer.rate * kHeldSeconds);
  if (held_.size() + buffer.frames > limit) {
    if (!held_overflowed_) stopped_.store(true);
    held_overflowed_ = true;
    return;
  }
  if (held_.capacity() == 0) held_.reserve(limit);
  for (std::size_t i = 0; i < buffer.frames; ++i) held_.push_back(buffer.samples[i * stride]);
}

std::optional<Open> Sink::swap(std::optional<Open> next) {
  std::lock_guard guard(lock_);
  std::optional<Open> previous = std::move(slot_);
  slot_ = std::move(next);
  // The held audio is written under the same lock, ahead of any newer buffer. If the rate has
  // changed again meanwhile, it stays held for a later chunk.
  if (slot_ && held_rate_ && same_rate(*held_rate_, slot_->input_rate)) {
    if (!held_.empty()) write(*slot_, held_.data(), held_.size(), 1);
    held_rate_.reset();
    held_.clear();
  }
  return previous;
}

std::optional<double> Sink::rate_change() {
  std::lock_guard guard(lock_);
  return held_rate_;
}

shell::Result<std::unique_ptr<Recording>> Recording::start(const fs::path& root,
                                                           const std::string& id,
                                                           std::uint64_t started_at,
                                                           double input_rate, Options options) {
  using R = shell::Result<std::unique_ptr<Recording>>;
  if (!valid_id(id)) return R::failure(kBadId);
  auto folder = folder_in(root, id);
  if (!folder) return R::failure("exists");
  {
    // The id is claimed before its folder exists, so no delete or sweep can take the folder away.
    std::lock_guard claim(folder_lock());
    std::error_code ec;
    // An empty folder left behind does not block the start; a list or a first chunk does.
    if (is_active(id) || fs::exists(*folder / "meta.json", ec) ||
        fs::exists(*folder / chunk_name(0), ec))
      return R::failure("exists");
    mark_active(id);
    fs::create_directories(*folder, ec);
    if (ec) {
      mark_inactive(id);
      return R::failure("folder");
    }
  }
  auto first = open_chunk(*folder, 0, input_rate, options.encoders);
  if (!first) {
    std::error_code ec;
    // The id stays claimed until the folder is gone, so another start cannot use the folder during
    // the removal.
    fs::remove_all(*folder, ec);
    mark_inactive(id);
    return R::failure(first.error());
  }
  std::unique_ptr<Recording> r(new Recording());
  r->id_ = id;
  r->folder_ = *folder;
  r->options_ = std::move(options);
  r->started_at_ = started_at;
  r->input_rate_ = input_rate;
  r->chunk_started_ = started_at;
  r->sink_.swap(std::move(first.value()));
  r->write_meta();  // so that meta.json exists from the start; a failure shows at the next write
  return r;
}

Recording::~Recording() { finish(); }

shell::Status Recording::write_meta() {
  return recordings::write_meta(folder_, Meta{id_, started_at_, chunks_});
}

// Opens the next chunk before giving up the current one, so a failed open leaves the old chunk
// recording and the index unused for the retry.
void Recording::rotate(std::uint64_t now) {
  if (finished_) return;
  std::optional<double> changed = sink_.rate_change();
  bool due = since(now, chunk_started_) >= options_.period_ms;
  if (!changed && !due) return;
  // A failed timed rotation is tried again a period later; a rate change on the next tick.
  if (due) chunk_started_ = now;
  double rate = changed.value_or(input_rate_);
  auto next = open_chunk(folder_, next_index_, rate, options_.encoders);
  if (!next) return;
  chunk_started_ = now;
  input_rate_ = rate;
  next_index_ += 1;
  // Only the exchange holds the sink's lock. The old chunk is closed afterwards, so a slow encoder
  // does not hold up the audio thread.
  auto previous = sink_.swap(std::move(next.value()));
  // The old chunk's placement is saved before the new one overwrites it, because close() still
  // needs it.
  Placement was = placement_;
  placement_ = {since(now, started_at_), false};
  if (previous) placement_.after_loss = close(std::move(*previous), was);
  write_meta();
}

// An empty chunk is deleted, not listed, and reported as lost, so the next one is placed by the
// clock. If 290000 ms were kept and the next chunk opened at 300000, it starts at 300000 after a
// loss and at 290000 otherwise.
bool Recording::close(Open chunk, Placement at) {
  chunk.file->close();
  if (chunk.frames == 0) {
    std::error_code ec;
    fs::remove(folder_ / chunk.name, ec);
    return true;
  }
  // The maximum keeps a chunk from starting before the previous one ends.
  std::uint64_t start = at.after_loss ? std::max(end_ms_, at.offset) : end_ms_;
  std::uint64_t length = duration_ms(chunk.frames, chunk.output_rate);
  chunks_.push_back({chunk.name, start, length});
  end_ms_ = start + length;
  return chunk.failed;
}

void Recording::finish() {
  if (finished_) return;
  finished_ = true;
  // With the slot empty, append() drops whatever still arrives.
  if (auto last = sink_.swap(std::nullopt)) close(std::move(*last), placement_);
  if (!chunks_.empty()) {
    auto written = write_meta();
    if (!written) written = write_meta();
    if (!written) {
      // The chunks are on disk but the list that makes them playable is not: say so.
      shell::log::target("app_lib::recordings::audio")
          ->warn("the recording's last chunks could not be listed: {}", written.error());
      sink_.raise_stopped();
    }
  } else {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // Comes after the last write or removal, so the recording counts as live until its folder is
  // settled.
  mark_inactive(id_);
}

}  // namespace app_lib::recordings::audio
