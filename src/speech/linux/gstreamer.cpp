// Audio input through GStreamer: a pipeline ending in an appsink whose streaming thread is the
// tap's thread. An error or end of stream on the bus means the input stopped running, except that
// a file, standing in for a microphone, is followed by silence until the input is stopped.
#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/log.hpp"
#include "speech/linux/platform.hpp"

namespace app_lib::speech::linux {
namespace {

// on_sample reads the mapped bytes as float and deliver cuts them by frames times channels, so
// both the sample format and the interleaved layout must stay as they are.
constexpr const char* kFloatCaps = "audio/x-raw,format=F32LE,layout=interleaved";
constexpr double kDeviceRate = 48000;

struct Source {
  enum class Kind { Device, File, Test } kind = Kind::Device;
  std::string path;
  std::string wave;
  double rate = 0;
  std::uint32_t channels = 0;
  // Unset means the test wave never ends by itself.
  std::optional<std::uint32_t> buffers;
};

// Accepts only a string that is a number from end to end: "16k", "-1", an empty string and a value
// too large for 32 bits all give false.
bool number(std::string_view s, std::uint32_t& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// For "test:sine@16000/1:50" the rest is "sine@16000/1:50", with '@' at 4 and '/' at 10, which
// gives wave "sine", rate 16000, one channel and 50 buffers. Without the ":50" the buffers stay
// unset.
std::optional<Source> parse(const std::string& spec) {
  Source s;
  if (spec == "device") return s;
  if (spec.rfind("file:", 0) == 0 && spec.size() > 5) {
    s.kind = Source::Kind::File;
    s.path = spec.substr(5);
    return s;
  }
  if (spec.rfind("test:", 0) != 0) return std::nullopt;
  std::string_view rest = std::string_view(spec).substr(5);
  auto at = rest.find('@'), slash = rest.find('/');
  if (at == std::string_view::npos || slash == std::string_view::npos || slash < at)
    return std::nullopt;
  s.kind = Source::Kind::Test;
  s.wave = std::string(rest.substr(0, at));
  // The wave name is pasted into the pipeline text, where a space or '!' would start another
  // property or element.
  for (char c : s.wave)
    if (!(c >= 'a' && c <= 'z') && c != '-') return std::nullopt;
  std::uint32_t rate = 0, channels = 0, buffers = 0;
  std::string_view after = rest.substr(slash + 1);
  auto colon = after.find(':');
  // Without a colon, substr(0, npos) takes all that follows the slash as the channel count.
  if (!number(rest.substr(at + 1, slash - at - 1), rate) ||
      !number(after.substr(0, colon), channels))
    return std::nullopt;
  if (colon != std::string_view::npos) {
    if (!number(after.substr(colon + 1), buffers)) return std::nullopt;
    s.buffers = buffers;
  }
  s.rate = rate;
  s.channels = channels;
  return s;
}

bool gst_ready() {
  // A function-local static runs the initialisation once, even with several threads calling, and a
  // failure is remembered and logged only that one time.
  static const bool ready = [] {
    GError* error = nullptr;
    bool ok = gst_init_check(nullptr, nullptr, &error);
    if (!ok) {
      shell::log::target("app_lib::speech")
          ->warn("audio input is unavailable: {}", error ? error->message : "");
      if (error) g_error_free(error);
    }
    return ok;
  }();
  return ready;
}

// Every variant names its appsink "sink", which build() looks up. With sync=false the sink passes
// samples on as they come, so real-time pace is left to the device, to the live test source or,
// for a file, to pace().
std::string description(const Source& s) {
  std::string fixed = std::string(kFloatCaps);
  switch (s.kind) {
    case Source::Kind::Device:
      // The fixed rate and channel count must match what format() answers for a device, since it
      // does not ask the pipeline.
      return "autoaudiosrc ! audioconvert ! audioresample ! " + fixed +
             ",rate=48000,channels=1 ! appsink name=sink sync=false";
    case Source::Kind::File: {
      bool raw = s.path.size() > 4 && s.path.compare(s.path.size() - 4, 4, ".raw") == 0;
      std::string decode = raw ? "rawaudioparse use-sink-caps=false format=pcm pcm-format=s16le "
                                 "sample-rate=16000 num-channels=1"
                               : "decodebin";
      // The caps leave rate and channels open, so a file keeps its own and format() has to read
      // them from the pipeline. The path is not in this text; build() sets it on the element named
      // "src".
      return "filesrc name=src ! " + decode + " ! audioconvert ! " + fixed +
             " ! appsink name=sink sync=false";
    }
    case Source::Kind::Test: {
      std::string limit = s.buffers ? " num-buffers=" + std::to_string(*s.buffers) : "";
      return "audiotestsrc is-live=true samplesperbuffer=1024 wave=" + s.wave + limit + " ! " +
             fixed + ",rate=" + std::to_string(static_cast<long>(s.rate)) +
             ",channels=" + std::to_string(s.channels) + " ! appsink name=sink sync=false";
    }
  }
  return {};
}

class GstInput final : public AudioInput {
 public:
  explicit GstInput(Source source) : source_(std::move(source)) {}
  // The pipeline's callbacks and the silence thread hold a plain pointer to this object, so both
  // must be at rest before the members go.
  ~GstInput() override {
    stop();
    if (pipeline_) gst_object_unref(pipeline_);
  }

  AudioFormat format() override {
    if (!build()) return {};
    if (source_.kind == Source::Kind::Device) return {kDeviceRate, 1};
    if (source_.kind == Source::Kind::Test) return {source_.rate, source_.channels};
    // A file's format is known once the pipeline has prerolled.
    if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return {};
    // Prerolling happens on other threads, so this blocks for up to 10 seconds; a timeout or
    // failure gives the empty format that marks the input as unusable.
    if (gst_element_get_state(pipeline_, nullptr, nullptr, 10 * GST_SECOND) !=
        GST_STATE_CHANGE_SUCCESS)
      return {};
    AudioFormat out;
    GstPad* pad = gst_element_get_static_pad(GST_ELEMENT(sink_), "sink");
    if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
      GstAudioInfo info;
      if (gst_audio_info_from_caps(&info, caps)) {
        out.rate = GST_AUDIO_INFO_RATE(&info);
        out.channels = static_cast<std::uint32_t>(GST_AUDIO_INFO_CHANNELS(&info));
      }
      gst_caps_unref(caps);
    }
    gst_object_unref(pad);
    // Kept for follow_with_silence, which needs a known format: if format() was not called before
    // the file ends, the input just stops running.
    format_ = out;
    return out;
  }

  void install_tap(std::size_t frames, Tap tap) override {
    std::lock_guard lock(tap_lock_);
    frames_ = frames ? frames : 1024;
    tap_ = std::move(tap);
  }

  // The tap runs with this lock held, so taking it waits for a call in progress. For the same
  // reason the tap itself must not call this. The carry is emptied so that a later tap does not
  // begin with old samples.
  void remove_tap() override {
    std::lock_guard lock(tap_lock_);
    tap_ = nullptr;
    carry_.clear();
  }

  shell::Status start() override {
    if (!build()) return shell::Status::failure("the audio pipeline could not be made");
    // Set before the state change, because an error or end of stream can arrive during it and
    // clear the flag; setting it afterwards would hide that.
    running_ = true;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      running_ = false;
      gst_element_set_state(pipeline_, GST_STATE_NULL);
      return shell::Status::failure("the audio input did not start");
    }
    return {};
  }

  // The flag goes first so that pacing begins no new sleep and the silence loop ends. The NULL
  // state then halts the streaming thread, and the silence thread is joined last. Taking
  // silence_lock_ means follow_with_silence either has its thread joined here or sees the flag and
  // starts none. It must not be called from the tap, whose thread it waits for.
  void stop() override {
    stopping_ = true;
    if (pipeline_) gst_element_set_state(pipeline_, GST_STATE_NULL);
    std::lock_guard lock(silence_lock_);
    if (silence_.joinable()) silence_.join();
    running_ = false;
  }

  bool is_running() const override { return running_; }

 private:
  // Builds the pipeline on first use, from format() or start(), and keeps it; after a failure
  // pipeline_ stays null and the next call tries again.
  bool build() {
    if (pipeline_) return true;
    if (!gst_ready()) return false;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description(source_).c_str(), &error);
    // gst_parse_launch can return a pipeline together with an error; that counts as a failure too,
    // and the partial pipeline is released.
    if (error) {
      shell::log::target("app_lib::speech")->warn("audio pipeline: {}", error->message);
      g_error_free(error);
      if (pipeline) gst_object_unref(pipeline);
      return false;
    }
    pipeline_ = pipeline;
    if (source_.kind == Source::Kind::File) {
      GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
      // Set as a property, so spaces and quotes in the path need no escaping for the pipeline
      // parser.
      g_object_set(src, "location", source_.path.c_str(), nullptr);
      gst_object_unref(src);
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
    sink_ = GST_APP_SINK(sink);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &GstInput::on_sample;
    gst_app_sink_set_callbacks(sink_, &callbacks, this, nullptr);
    gst_object_unref(sink);  // the pipeline keeps it
    GstBus* bus = gst_element_get_bus(pipeline_);
    // A sync handler runs on the thread that posts the message, so no main loop is needed to
    // notice an error or the end.
    gst_bus_set_sync_handler(bus, &GstInput::on_message, this, nullptr);
    gst_object_unref(bus);
    return true;
  }

  static GstFlowReturn on_sample(GstAppSink* sink, gpointer self) {
    auto* input = static_cast<GstInput*>(self);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    GstAudioInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (caps && gst_audio_info_from_caps(&info, caps) && buffer &&
        gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      // The count is in floats over all channels: 4096 bytes of stereo are 1024 samples, or 512
      // frames.
      input->deliver(reinterpret_cast<const float*>(map.data), map.size / sizeof(float),
                     GST_AUDIO_INFO_RATE(&info),
                     static_cast<std::uint32_t>(GST_AUDIO_INFO_CHANNELS(&info)),
                     input->source_.kind == Source::Kind::File);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  }

  static GstBusSyncReply on_message(GstBus*, GstMessage* message, gpointer self) {
    auto* input = static_cast<GstInput*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_EOS:
        // The end of a file leaves running_ true, so the input looks like a microphone that has
        // gone quiet.
        if (input->source_.kind == Source::Kind::File)
          input->follow_with_silence();
        else
          input->running_ = false;
        break;
      case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        shell::log::target("app_lib::speech")
            ->warn("audio input stopped: {}", error ? error->message : "");
        if (error) g_error_free(error);
        input->running_ = false;
        break;
      }
      default:
        break;
    }
    // A handler that answers GST_BUS_DROP has to release the message itself; nothing reads the bus
    // queue, so nothing is left to pile up there.
    gst_message_unref(message);
    return GST_BUS_DROP;
  }

  // Hands interleaved samples to the tap in buffers of the tap's size. A file is paced here, one
  // buffer at a time, so that it arrives as a microphone's audio would and not in bursts.
  void deliver(const float* samples, std::size_t count, double rate, std::uint32_t channels,
               bool paced) {
    if (channels == 0) return;
    std::vector<std::vector<float>> whole;
    std::size_t frames = 0;
    {
      std::lock_guard lock(tap_lock_);
      if (!tap_) return;
      frames = frames_;
      std::size_t size = frames * channels;
      // Pipeline buffers seldom match the tap's size, so the remainder waits in carry_. With 1024
      // mono frames wanted and 1500 samples arriving each time, the first call yields one buffer
      // and keeps 476, the second yields one and keeps 952.
      carry_.insert(carry_.end(), samples, samples + count);
      std::size_t used = 0;
      for (; carry_.size() - used >= size; used += size)
        whole.emplace_back(carry_.begin() + static_cast<std::ptrdiff_t>(used),
                           carry_.begin() + static_cast<std::ptrdiff_t>(used + size));
      carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(used));
    }
    // The lock is taken anew for each buffer and not held while pacing, so remove_tap does not
    // wait out a sleep; the tap is checked again because it may have been removed meanwhile.
    for (const auto& buffer : whole) {
      if (paced) pace(frames, rate);
      std::lock_guard lock(tap_lock_);
      if (tap_) tap_(AudioBuffer{buffer.data(), frames, channels, rate});
    }
  }

  // Each due time is computed from the first buffer's time and the frames counted since, so late
  // wake-ups do not add up. At 16000 Hz with 1024 frames the buffers are due at 0, 64 and 128 ms;
  // one that is already late goes out at once.
  void pace(std::size_t frames, double rate) {
    auto now = std::chrono::steady_clock::now();
    if (paced_frames_ == 0) paced_from_ = now;
    auto due = paced_from_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(paced_frames_ / rate));
    paced_frames_ += static_cast<double>(frames);
    if (due > now && !stopping_) std::this_thread::sleep_until(due);
  }

  // Called from the bus handler, which has to return, so the silence gets a thread of its own. It
  // continues the file's pacing clock, and its first zeros complete whatever part of a buffer the
  // file left in carry_.
  void follow_with_silence() {
    std::lock_guard lock(silence_lock_);
    if (silence_.joinable() || stopping_) return;
    AudioFormat f = format_;
    if (!(f.rate > 0) || f.channels == 0) return void(running_ = false);
    silence_ = std::thread([this, f] {
      std::vector<float> zeros(frames_ * f.channels, 0.0f);
      while (!stopping_) {
        pace(frames_, f.rate);
        // Pacing is off here because the loop has just done it; pacing twice would count each
        // buffer double and halve the speed.
        deliver(zeros.data(), zeros.size(), f.rate, f.channels, false);
      }
    });
  }

  Source source_;
  GstElement* pipeline_ = nullptr;
  GstAppSink* sink_ = nullptr;
  AudioFormat format_;
  std::mutex tap_lock_;
  // The tap, its frame count and the carry are shared between the caller and the delivering
  // thread, under tap_lock_.
  Tap tap_;
  std::size_t frames_ = 1024;
  std::vector<float> carry_;
  std::chrono::steady_clock::time_point paced_from_;
  double paced_frames_ = 0;  // the streaming thread's, then the silence thread's
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::mutex silence_lock_;
  std::thread silence_;
};

}  // namespace

// Null only says that the description is malformed; a missing file or device shows later, in
// format() or start().
std::unique_ptr<AudioInput> gstreamer_input(const std::string& source) {
  auto parsed = parse(source);
  if (!parsed) return nullptr;
  return std::make_unique<GstInput>(std::move(*parsed));
}

}  // namespace app_lib::speech::linux
