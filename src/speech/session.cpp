/*
 * Runs a dictation session from permission checks to its last event. Opening builds the
 * recogniser, audio input and optional recording, then puts the session in a shared slot; later
 * operations reach it through `with_session` and match it by id. Audio flows from the tap through
 * a locked feed to the newest task, whose outcomes are posted back to the main thread, turned into
 * segments and sent on the channel. Ticks replace tasks after a pause or a long run and end
 * sessions that stall. When `tick` or `handle` returns false, the session has already sent its
 * ended event and the caller must empty the slot.
 */
#include "speech/session.hpp"

#include <list>
#include <mutex>
#include <utility>

#include "text.hpp"

namespace app_lib::speech {
namespace {

// Stops at 0 when the clock reads earlier than `then`; plain unsigned subtraction would wrap to a
// huge age and trip the time limits.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

// The application's way to the main thread, kept from the first start for work that must be
// posted again when the slot is busy.
Post& app_post() {
  static Post post;
  return post;
}

// True while an operation holds the session slot. A plain bool is enough because the slot is used
// on the main thread alone.
bool& borrowed() {
  static bool held = false;
  return held;
}

// Marks the slot as held for a scope. The member initialiser reads the old value before the
// constructor body sets the flag, so a nested Borrow restores true and the outer one still counts.
struct Borrow {
  bool was = borrowed();
  Borrow() { borrowed() = true; }
  ~Borrow() { borrowed() = was; }
};

std::mutex& watch_lock() {
  static std::mutex lock;
  return lock;
}

// Id and alive flag of the session opened last; access needs `watch_lock`. Opening another session
// overwrites the pair.
std::optional<std::pair<std::uint64_t, std::shared_ptr<std::atomic<bool>>>>& watch() {
  static std::optional<std::pair<std::uint64_t, std::shared_ptr<std::atomic<bool>>>> pair;
  return pair;
}

// The request that currently receives audio, shared with the tap.
struct Feed {
  std::mutex lock;
  std::shared_ptr<RecognitionTask> request;
};

// One link in the chain of recognition tasks. `ended` is set once its audio has been ended and
// only its last result is awaited; a task without it is live. `start_task` fills the fields by
// position, so their order matters.
struct Task {
  std::optional<std::uint64_t> ended;
  Tracker tracker;
  std::shared_ptr<RecognitionTask> task;
  std::uint64_t started = 0;
  std::uint32_t number = 0;
};

class Dictation final : public Session {
 public:
  Dictation(Platform& platform, OpenRequest&& request, std::shared_ptr<Recognizer> recognizer,
            std::unique_ptr<AudioInput> audio, std::shared_ptr<Recording> recording,
            std::shared_ptr<Feed> feed, std::uint64_t id)
      : post_(std::move(request.post)),
        now_(platform.now),
        label_(std::move(request.label)),
        channel_(std::move(request.channel)),
        recognizer_(std::move(recognizer)),
        audio_(std::move(audio)),
        recording_(std::move(recording)),
        feed_(std::move(feed)),
        alive_(std::make_shared<std::atomic<bool>>(true)),
        id_(id),
        records_(request.record.has_value()) {}

  ~Dictation() override {
    // A session dropped without ending (the application going away) still lets go of the audio.
    close_audio();
    for (auto& t : tasks_) t.task->cancel();
    alive_->store(false);
  }

  const std::string& owner() const override { return label_; }
  void stop(bool) override { flush_and_end(); }

  // First half of a gentle stop. Tasks with text have their audio ended and may still deliver a
  // final result; tasks without text have nothing to wait for and go now. A second call changes
  // nothing, so the deadline counted in `tick` is not pushed back.
  void begin_stop() override {
    if (stopping_) return;
    stopping_ = now_();
    close_audio();
    for (auto it = tasks_.begin(); it != tasks_.end();) {
      if (it->tracker.holds_text()) {
        it->task->end_audio();
        // A task already rotated out keeps its earlier time.
        if (!it->ended) it->ended = *stopping_;
        ++it;
      } else {
        it->task->cancel();
        it = tasks_.erase(it);
      }
    }
  }

  std::uint64_t id() const { return id_; }
  bool records() const { return records_; }
  bool stopping() const { return stopping_.has_value(); }
  bool idle() const { return tasks_.empty(); }
  const std::shared_ptr<std::atomic<bool>>& alive() const { return alive_; }

  void start_task() {
    std::uint32_t n = next_task_++;
    std::uint64_t id = id_;
    Post post = post_;
    // The callback captures ids, not `this`, because it may fire after the session is gone; the id
    // lookup then drops the outcome. Posting also means that the task is in `tasks_` before its
    // first outcome is handled.
    auto task = recognizer_->start_task([post, id, n](const Outcome& outcome) {
      if (post) post([id, n, outcome] { on_outcome(id, n, outcome); });
    });
    {
      std::lock_guard lock(feed_->lock);
      // From here the tap feeds the new task; the previous one gets no more buffers.
      feed_->request = task;
    }
    std::uint64_t now = now_();
    tasks_.push_back(Task{std::nullopt, Tracker(id_, n, now), std::move(task), now, n});
  }

  void rotate() {
    // Fetched before `start_task`, since afterwards the newest task would be the live one. The
    // iterator survives the insertion because `tasks_` is a std::list.
    auto live = live_task();
    if (live == tasks_.end()) return;
    start_task();  // the new task takes the feed before the old one's audio ends
    if (live->tracker.holds_text()) {
      live->ended = now_();
      live->task->end_audio();
    } else {
      live->task->cancel();
      tasks_.erase(live);
    }
  }

  void send(const SpeechEvent& event) {
    // A failed send only sets a flag. The next tick ends the session, so callers can go on through
    // their own steps undisturbed.
    if (!channel_->send(event)) channel_failed_ = true;
  }

  void send_all(const std::vector<Segment>& segments) {
    for (const auto& s : segments) send(SpeechEvent::of(s));
  }

  // Runs its steps once, however many paths lead here. The tap goes before the input stops, and
  // the recording is finished last, when no tap is left to append to it.
  void close_audio() {
    if (!audio_open_) return;
    audio_open_ = false;
    audio_->remove_tap();
    audio_->stop();
    {
      std::lock_guard lock(feed_->lock);
      feed_->request.reset();
    }
    if (recording_) recording_->finish();
  }

  // Closing the audio finishes the recording; a final list it could not save is told at once.
  void close_and_report() {
    close_audio();
    if (recording_ && recording_->take_audio_stopped()) send(SpeechEvent::audio_stopped());
  }

  // The common end of a session. Each task's held text goes out as a final segment before the task
  // is cancelled, and the ended event comes last, so no segment follows it.
  void flush_and_end() {
    close_and_report();
    std::uint64_t now = now_();
    for (auto& t : tasks_) {
      send_all(t.tracker.finish(std::nullopt, now));
      t.task->cancel();
    }
    tasks_.clear();
    alive_->store(false);
    if (records_) RECORDING_LIVE.store(false);
    send(SpeechEvent::ended());
  }

  void fail(SpeechError error) {
    close_and_report();
    // The failure is told before the remaining segments and the ended event.
    send(SpeechEvent::failed(error));
    flush_and_end();
  }

  /// Returns false when the session has ended and must leave the slot.
  bool tick() {
    std::uint64_t now = now_();
    if (channel_failed_) return flush_and_end(), false;
    // Comes before the check for running audio: a stopping session has closed its input, which
    // would otherwise read as an interruption. Tasks get 1500 ms to deliver their final text.
    if (stopping_) {
      if (since(now, *stopping_) >= 1500) return flush_and_end(), false;
      return true;
    }
    if (!audio_->is_running()) return fail(SpeechError::Interrupted), false;
    if (recording_) {
      recording_->rotate(now);
      if (recording_->take_audio_stopped()) send(SpeechEvent::audio_stopped());
    }
    for (auto it = tasks_.begin(); it != tasks_.end();) {
      // A rotated task that sends no final result within 3000 ms is closed with the text it has.
      if (it->ended && since(now, *it->ended) >= 3000) {
        send_all(it->tracker.finish(std::nullopt, now));
        it->task->cancel();
        it = tasks_.erase(it);
      } else {
        ++it;
      }
    }
    auto live = live_task();
    // Rotates after a pause of 2000 ms in text, or 55000 ms after the task began. With the last
    // change at 10000, a tick at 11999 leaves the task alone and one at 12000 rotates it.
    if (live != tasks_.end() &&
        ((since(now, live->tracker.changed_at()) > 1999 && live->tracker.holds_text()) ||
         since(now, live->started) >= 55000))
      rotate();
    return true;
  }

  /// Returns false when the session has ended and must leave the slot.
  bool handle(std::uint32_t number, const Outcome& outcome) {
    auto task = tasks_.end();
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it)
      if (it->number == number) task = it;
    // A late outcome of a task already cancelled or expired; task numbers are not reused within a
    // session.
    if (task == tasks_.end()) return true;
    auto live = live_task();
    // Worked out before the erase below, which invalidates `task`.
    bool is_live = live == task;
    std::uint64_t now = now_();
    std::optional<ErrorClass> error;
    if (outcome.text) {
      if (!text::trim(*outcome.text).empty()) heard_ = true;
      send_all(outcome.final ? task->tracker.finish(outcome.text, now)
                             : task->tracker.partial(*outcome.text, now));
      if (!outcome.error && !outcome.final) return true;
    } else if (!outcome.error) {
      return true;
    }
    if (outcome.error) {
      error = classify(outcome.error->first, outcome.error->second);
      // The error ends the task, so its text is closed here. A final outcome has already done this
      // above.
      if (!outcome.final) send_all(task->tracker.finish(std::nullopt, now));
    }
    tasks_.erase(task);
    if (stopping_) {
      if (tasks_.empty()) return flush_and_end(), false;
      return true;
    }
    // A task that was rotated out already has a successor, so neither its end nor its error needs
    // a restart.
    if (!is_live) return true;
    // An ordinary end or a benign error starts the next task without spending the restart budget.
    if (!error || *error == ErrorClass::Benign) {
      start_task();
      return true;
    }
    switch (*error) {
      case ErrorClass::Unavailable:
        return fail(SpeechError::OnDeviceUnavailable), false;
      case ErrorClass::Audio:
        return fail(SpeechError::AudioEngine), false;
      default:
        break;
    }
    if (restarts_.allow(now)) {
      start_task();
      return true;
    }
    // The budget is used up. If nothing was ever heard, recognition is reported as unavailable
    // rather than failing for an unknown reason.
    fail(heard_ ? SpeechError::Unknown : SpeechError::OnDeviceUnavailable);
    return false;
  }

 private:
  std::list<Task>::iterator live_task() {
    // Searches from the newest task back. `it.base()` points one past the element, hence the
    // std::prev.
    for (auto it = tasks_.rbegin(); it != tasks_.rend(); ++it)
      if (!it->ended) return std::prev(it.base());
    return tasks_.end();
  }

  Post post_;
  std::function<std::uint64_t()> now_;
  std::optional<std::uint64_t> stopping_;
  std::string label_;
  std::list<Task> tasks_;
  Budget restarts_;
  std::unique_ptr<Events> channel_;
  std::shared_ptr<Recognizer> recognizer_;
  std::unique_ptr<AudioInput> audio_;
  std::shared_ptr<Recording> recording_;
  std::shared_ptr<Feed> feed_;
  std::shared_ptr<std::atomic<bool>> alive_;
  std::uint64_t id_;
  std::uint32_t next_task_ = 0;
  bool records_;
  bool audio_open_ = true;
  bool heard_ = false;
  bool channel_failed_ = false;
};

// Null when the slot is empty, holds another kind of session or holds one with another id, so late
// calls for an old session do nothing.
Dictation* live(std::shared_ptr<Session>& slot, std::uint64_t id) {
  auto* d = dynamic_cast<Dictation*>(slot.get());
  return d && d->id() == id ? d : nullptr;
}

}  // namespace

void with_session(std::function<void(std::shared_ptr<Session>&)> work) {
  if (borrowed()) {
    // Dropped only when no start ever gave us a way to the main thread.
    if (auto& post = app_post()) post([work = std::move(work)] { with_session(work); });
    return;
  }
  Borrow borrow;
  work(session_slot());
}

// Returns nothing when both permissions are granted. A prompt that gets no answer counts as a
// denial. The microphone prompt comes last, so it is not shown when speech was refused or audio
// media is absent.
std::optional<SpeechError> ensure_grants(Permissions& permissions, std::chrono::seconds wait) {
  Grant speech = permissions.speech();
  if (speech == Grant::NotDetermined) {
    auto answered = permissions.ask_speech(wait);
    if (!answered) return SpeechError::PermissionDenied;
    speech = *answered;
  }
  if (speech != Grant::Authorized) return SpeechError::PermissionDenied;
  if (!permissions.has_audio_media()) return SpeechError::PermissionDenied;
  switch (permissions.microphone()) {
    case Grant::Authorized:
      return std::nullopt;
    case Grant::Denied:
    case Grant::Restricted:
      return SpeechError::PermissionDenied;
    case Grant::NotDetermined:
      break;
  }
  auto granted = permissions.ask_microphone(wait);
  if (granted && *granted) return std::nullopt;
  return SpeechError::PermissionDenied;
}

Opened open(Platform& platform, OpenRequest request) {
  if (request.post) app_post() = request.post;
  Borrow borrow;
  auto& slot = session_slot();
  auto* current = dynamic_cast<Dictation*>(slot.get());
  // A live recording session refuses any newcomer, and a live session without recording refuses
  // only a recording one. A stopping session can be replaced by either.
  if (current && !current->stopping()) {
    if (current->records()) return {std::nullopt, SpeechError::RecordingInProgress};
    if (request.record) return {std::nullopt, SpeechError::MicrophoneBusy};
  }
  // The old session ends before its replacement is built, so it stays gone even if a later step
  // fails. Taking it out first leaves the slot empty while its last events are sent.
  if (auto old = std::move(slot)) {
    slot.reset();
    if (auto* d = dynamic_cast<Dictation*>(old.get())) {
      d->fail(SpeechError::Interrupted);
    } else {
      old->stop(true);
    }
  }

  std::shared_ptr<Recognizer> recognizer;
  std::string locale;
  for (const auto& candidate : request.candidates) {
    if (platform.recognizer) recognizer = platform.recognizer(candidate);
    if (recognizer) {
      locale = candidate;
      break;
    }
  }
  // Only the first recogniser found is asked; an unavailable one does not lead on to the next
  // candidate.
  if (!recognizer || !recognizer->available())
    return {std::nullopt, SpeechError::OnDeviceUnavailable};

  auto audio = platform.audio ? platform.audio() : nullptr;
  if (!audio) return {std::nullopt, SpeechError::AudioEngine};
  AudioFormat format = audio->format();
  if (!(format.rate > 0) || format.channels == 0) return {std::nullopt, SpeechError::AudioEngine};

  std::uint64_t t0 = platform.now();
  std::shared_ptr<Recording> recording;
  if (request.record && request.keep_audio) {
    if (platform.recording && request.recordings_root)
      recording = platform.recording(*request.recordings_root, *request.record, t0, format.rate);
    if (!recording) return {std::nullopt, SpeechError::RecordingUnavailable};
  }

  auto feed = std::make_shared<Feed>();
  // The tap shares ownership of the feed and the recording and does not refer to the session, so a
  // buffer still in progress keeps what it uses alive.
  audio->install_tap(1024, [feed, recording](const AudioBuffer& buffer) {
    {
      std::lock_guard lock(feed->lock);
      if (feed->request) feed->request->append(buffer);
    }
    if (recording) recording->append(buffer);
  });
  if (!audio->start()) {
    audio->remove_tap();
    return {std::nullopt, SpeechError::AudioEngine};
  }

  std::uint64_t id = platform.now();
  // Read before `request` is moved into the session.
  bool records = request.record.has_value();
  auto session =
      std::make_shared<Dictation>(platform, std::move(request), std::move(recognizer),
                                  std::move(audio), std::move(recording), std::move(feed), id);
  // Outcomes reported from now on are queued, so they find the session in the slot set below.
  session->start_task();
  {
    std::lock_guard lock(watch_lock());
    watch() = std::make_pair(id, session->alive());
  }
  slot = std::move(session);
  if (records) RECORDING_LIVE.store(true);
  Started started{id, locale, std::nullopt};
  if (records) started.audio_started_at = t0;
  // The error has meaning only when `started` is empty.
  return {std::move(started), SpeechError::Unknown};
}

std::shared_ptr<std::atomic<bool>> watched(std::uint64_t id) {
  std::lock_guard lock(watch_lock());
  if (watch() && watch()->first == id) return watch()->second;
  return nullptr;
}

void stop(std::uint64_t id) {
  with_session([id](std::shared_ptr<Session>& slot) {
    auto* d = live(slot, id);
    if (!d) return;
    d->begin_stop();
    if (d->idle()) {
      d->flush_and_end();
      slot.reset();
    }
  });
}

void end_if_owned_by(const std::string& label, bool flag) {
  if (!flag) return;
  with_session([label](std::shared_ptr<Session>& slot) {
    if (!slot || slot->owner() != label) return;
    // Moved out before stopping, so the slot is already empty while the last events go out.
    auto session = std::move(slot);
    slot.reset();
    session->stop(true);
  });
}

void tick(std::uint64_t id) {
  with_session([id](std::shared_ptr<Session>& slot) {
    auto* d = live(slot, id);
    if (d && !d->tick()) slot.reset();
  });
}

void on_outcome(std::uint64_t id, std::uint32_t task, const Outcome& outcome) {
  with_session([id, task, outcome](std::shared_ptr<Session>& slot) {
    auto* d = live(slot, id);
    if (d && !d->handle(task, outcome)) slot.reset();
  });
}

}  // namespace app_lib::speech
