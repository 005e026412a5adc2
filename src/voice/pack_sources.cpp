// The one place that says where the voice pack comes from and what its files must be.
//
// The revisions and digests below are placeholders: the pinned commits of the two
// repositories and the SHA-256 of each file at those commits must be filled in before a
// release. Until then every downloaded file fails its check ("... did not match what Lumora
// expects, so it was not kept.") and nothing unchecked is kept.
#include "voice/pack.hpp"

namespace app_lib::voice::pack {
namespace {

constexpr const char* kPlaceholderDigest =
    "0000000000000000000000000000000000000000000000000000000000000000";

}  // namespace

Sources released_sources() {
  Sources s;
  s.model_base = "https://huggingface.co/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/main";
  s.lexicon_base = "https://raw.githubusercontent.com/hexgrad/misaki/main/misaki/data";
  s.model_host = "huggingface.co";
  s.file_domain = "hf.co";
  s.raw_host = "raw.githubusercontent.com";
  auto voice = [&](const char* name) {
    std::string path = std::string("voices/") + name + ".bin";
    return PackFile{path, path, kPlaceholderDigest, 522'240, Source::Model};
  };
  auto lexicon = [&](const char* name) {
    return PackFile{name, name, kPlaceholderDigest, 0, Source::Lexicon};
  };
  s.files = {
      {"model.onnx", "onnx/model.onnx", kPlaceholderDigest, 325'532'232, Source::Model},
      voice("af_heart"),
      voice("bf_emma"),
      voice("bf_isabella"),
      voice("bm_george"),
      voice("am_michael"),
      lexicon("us_gold.json"),
      lexicon("us_silver.json"),
      lexicon("gb_gold.json"),
      lexicon("gb_silver.json"),
  };
  return s;
}

}  // namespace app_lib::voice::pack
