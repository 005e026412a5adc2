// Chunk files through GStreamer: mono float samples pushed into an appsrc, resampled to a rate
// AAC knows, encoded by libav's AAC encoder and muxed into MPEG-4. The file is complete only once
// the end of stream has reached the muxer, which then writes the index.
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <array>
#include <cmath>
#include <cstring>

#include "recordings/audio.hpp"
#include "shell/log.hpp"

namespace app_lib::recordings::audio {
namespace {

// In ascending order, which decides ties in standard_rate().
constexpr std::array<int, 13> kAacRates = {7350,  8000,  11025, 12000, 16000, 22050, 24000,
                                           32000, 44100, 48000, 64000, 88200, 96000};
constexpr GstClockTime kCloseWait = 10 * GST_SECOND;

// The initialisation runs once per process and its result is kept, so a failure is logged once and
// later calls just return false.
bool gst_ready() {
  static const bool ready = [] {
    GError* error = nullptr;
    bool ok = gst_init_check(nullptr, nullptr, &error);
    if (!ok)
      shell::log::target("app_lib::recordings::audio")
          ->warn("audio files cannot be written: {}", error ? error->message : "");
    if (error) g_error_free(error);
    return ok;
  }();
  return ready;
}

// Takes over one reference to the pipeline and one to its source, both released in the destructor.
class AacFile final : public Encoder {
 public:
  AacFile(GstElement* pipeline, GstAppSrc* src, int rate)
      : pipeline_(pipeline), src_(src), rate_(rate) {}
  ~AacFile() override {
    // The pipeline has to reach the NULL state before its last reference goes; close() does that
    // and returns at once if it already ran.
    close();
    gst_object_unref(src_);
    gst_object_unref(pipeline_);
  }

  bool write(const float* samples, std::size_t count) override {
    if (closed_ || failed_) return false;
    if (count == 0) return true;
    // Encoder and disk errors arise on GStreamer's own threads and show up only on the bus, so it
    // is polled, without waiting, before each push. A failure is final for this file.
    if (has_error()) return failed_ = true, false;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, count * sizeof(float), nullptr);
    if (!buffer) return failed_ = true, false;
    // Copies the samples, so the caller can reuse its scratch buffer as soon as this returns.
    gst_buffer_fill(buffer, 0, samples, count * sizeof(float));
    // Times come from the running total, not from added durations, so rounding does not build up.
    // At 48000 Hz, buffers of 1024 frames start at 0, 21333333 and 42666666 ns; the third lasts
    // 21333334 ns and ends at exactly 64000000.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(pushed_, GST_SECOND, rate_);
    pushed_ += count;
    GST_BUFFER_DURATION(buffer) =
        gst_util_uint64_scale(pushed_, GST_SECOND, rate_) - GST_BUFFER_PTS(buffer);
    // The push takes ownership of the buffer even when it fails, so it is not released here.
    if (gst_app_src_push_buffer(src_, buffer) != GST_FLOW_OK) return failed_ = true, false;
    return true;
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    gst_app_src_end_of_stream(src_);
    GstBus* bus = gst_element_get_bus(pipeline_);
    // The end-of-stream message arrives once the file sink has seen the end, after the muxer wrote
    // its index. Going to NULL earlier would cut the file short; the time limit keeps a stuck
    // pipeline from blocking the caller forever.
    GstMessage* m = gst_bus_timed_pop_filtered(
        bus, kCloseWait, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!m || GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR)
      shell::log::target("app_lib::recordings::audio")->warn("a chunk file did not complete");
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(pipeline_, GST_STATE_NULL);
  }

 private:
  bool has_error() {
    GstBus* bus = gst_element_get_bus(pipeline_);
    GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!m) return false;
    GError* error = nullptr;
    gst_message_parse_error(m, &error, nullptr);
    shell::log::target("app_lib::recordings::audio")
        ->warn("a chunk file stopped taking audio: {}", error ? error->message : "");
    if (error) g_error_free(error);
    gst_message_unref(m);
    return true;
  }

  GstElement* pipeline_;
  GstAppSrc* src_;
  int rate_;
  std::uint64_t pushed_ = 0;
  bool closed_ = false;
  bool failed_ = false;
};

// Returns a pipeline already set to PLAYING, or null with everything released.
GstElement* pipeline_for(const fs::path& path, int rate, bool bitrate) {
  std::string description =
      "appsrc name=src format=time ! audioconvert ! audioresample ! audio/x-raw,rate=" +
      std::to_string(standard_rate(rate)) + ",channels=1 ! avenc_aac" +
      (bitrate ? " bitrate=48000" : "") + " ! mp4mux ! filesink name=sink";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error) {
    shell::log::target("app_lib::recordings::audio")
        ->warn("audio file pipeline: {}", error->message);
    g_error_free(error);
    // The parser can report an error and still return a partly built pipeline.
    if (pipeline) gst_object_unref(pipeline);
    return nullptr;
  }
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  // Set as a property because a path with spaces or "!" inside the description would be parsed as
  // pipeline syntax.
  g_object_set(sink, "location", path.c_str(), nullptr);
  gst_object_unref(sink);
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  // Describes what write() pushes: mono floats at the incoming rate. The filter after
  // audioresample asks for the AAC rate instead.
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "layout",
                                      G_TYPE_STRING, "interleaved", "channels", G_TYPE_INT, 1,
                                      "rate", G_TYPE_INT, rate, nullptr);
  g_object_set(src, "caps", caps, nullptr);
  gst_caps_unref(caps);
  gst_object_unref(src);
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // Elements that already started must be back in NULL before they are freed.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return nullptr;
  }
  return pipeline;
}

}  // namespace

// 25000 Hz gives 24000. The strict comparison keeps the lower rate on a tie, so 14000 gives 12000
// rather than 16000.
int standard_rate(double rate) {
  int best = kAacRates.front();
  for (int r : kAacRates)
    if (std::fabs(r - rate) < std::fabs(best - rate)) best = r;
  return best;
}

std::unique_ptr<Encoder> aac_file(const fs::path& path, double rate) {
  // Written as a negation so that NaN is refused too.
  if (!gst_ready() || !(rate >= 1)) return nullptr;
  // The buffers carry whole hertz; a fractional rate such as 24 000.5 Hz is 20 ppm away.
  int whole = static_cast<int>(std::lround(rate));
  GstElement* pipeline = pipeline_for(path, whole, true);
  // A second attempt without the bitrate property, leaving the encoder at its own default.
  if (!pipeline) pipeline = pipeline_for(path, whole, false);
  if (!pipeline) return nullptr;
  // The lookup returns a new reference, which AacFile takes over.
  auto* src = GST_APP_SRC(gst_bin_get_by_name(GST_BIN(pipeline), "src"));
  return std::make_unique<AacFile>(pipeline, src, whole);
}

}  // namespace app_lib::recordings::audio
