// Build step: compresses every file of the web build output with Brotli into the table that is
// linked into the executable, with the policy hashes of the injected scripts and inline blocks.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "asset_data.hpp"

namespace fs = std::filesystem;
using app_lib::config::asset_data::hash;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_if_changed(const fs::path& p, const std::string& content) {
  if (fs::exists(p) && read_file(p) == content) return;
  std::ofstream out(p, std::ios::binary);
  out << content;
}

std::string sha256_source(const std::string& text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

std::string c_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\')
      out += '\\', out += static_cast<char>(c);
    else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else
      out += static_cast<char>(c);
  }
  return out + "\"";
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The contents of inline <script> (without src) and <style> elements.
std::vector<std::string> inline_blocks(const std::string& html) {
  std::vector<std::string> out;
  std::string low = lower(html);
  for (const char* tag : {"script", "style"}) {
    std::string open = std::string("<") + tag;
    std::string close = std::string("</") + tag;
    std::size_t at = 0;
    while ((at = low.find(open, at)) != std::string::npos) {
      std::size_t gt = low.find('>', at);
      if (gt == std::string::npos) break;
      std::string attrs = low.substr(at, gt - at);
      std::size_t end = low.find(close, gt);
      if (end == std::string::npos) break;
      bool external = std::string(tag) == "script" && attrs.find(" src") != std::string::npos;
      if (!external) out.push_back(html.substr(gt + 1, end - gt - 1));
      at = end;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dist, out_bin, out_cpp;
  std::vector<fs::path> injected;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--dist")
      dist = argv[i + 1];
    else if (flag == "--bin")
      out_bin = argv[i + 1];
    else if (flag == "--cpp")
      out_cpp = argv[i + 1];
    else if (flag == "--inject")
      injected.emplace_back(argv[i + 1]);
  }
  if (dist.empty() || out_bin.empty() || out_cpp.empty() || sodium_init() < 0) {
    std::cerr << "usage: asset_pack --dist DIR --bin FILE --cpp FILE [--inject SCRIPT]...\n";
    return 2;
  }

  std::vector<std::string> keys;
  if (fs::is_directory(dist)) {
    for (const auto& e : fs::recursive_directory_iterator(dist))
      if (e.is_regular_file()) keys.push_back("/" + fs::relative(e.path(), dist).generic_string());
  }
  std::sort(keys.begin(), keys.end());

  std::string blob;
  std::ostringstream entries, pages;
  std::vector<std::pair<std::string, std::vector<std::string>>> page_hashes;
  for (const auto& key : keys) {
    std::string content = read_file(dist / key.substr(1));
    std::size_t max = BrotliEncoderMaxCompressedSize(content.size());
    std::string packed(max ? max : 16, '\0');
    std::size_t packed_size = packed.size();
    if (!BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                               reinterpret_cast<const uint8_t*>(content.data()), &packed_size,
                               reinterpret_cast<uint8_t*>(packed.data()))) {
      std::cerr << "asset_pack: cannot compress " << key << "\n";
      return 1;
    }
    entries << "    {" << c_string(key) << ", " << key.size() << ", " << blob.size() << ", "
            << packed_size << "},\n";
    blob.append(packed.data(), packed_size);
    if (key.ends_with(".html")) {
      std::vector<std::string> hashes;
      for (const auto& block : inline_blocks(content)) hashes.push_back(sha256_source(block));
      page_hashes.emplace_back(key, hashes);
    }
  }

  std::size_t slots = 16;
  while (slots < keys.size() * 2) slots *= 2;
  std::vector<std::uint32_t> table(slots, 0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::size_t at = hash(keys[i]) & (slots - 1);
    while (table[at]) at = (at + 1) & (slots - 1);
    table[at] = static_cast<std::uint32_t>(i + 1);
  }

  std::ostringstream cpp;
  cpp << "// Generated by asset_pack from the web build output; do not edit.\n"
      << "#include \"asset_data.hpp\"\n\n"
      << "__asm__(\".section .rodata.lumora_assets,\\\"a\\\"\\n\"\n"
      << "        \".balign 16\\n\"\n"
      << "        \".globl lumora_asset_blob\\n\"\n"
      << "        \".hidden lumora_asset_blob\\n\"\n"
      << "        \"lumora_asset_blob:\\n\"\n"
      << "        \".incbin \\\"" << fs::absolute(out_bin).string() << "\\\"\\n\"\n"
      << "        \".byte 0\\n\"\n"
      << "        \".previous\\n\");\n"
      << "extern \"C\" const unsigned char lumora_asset_blob[];\n\n"
      << "namespace app_lib::config::asset_data {\n\n"
      << "const Entry kEntries[] = {\n"
      << entries.str() << "    {nullptr, 0, 0, 0}};\n"
      << "const std::size_t kEntryCount = " << keys.size() << ";\n"
      << "const std::uint32_t kSlots[] = {";
  for (std::size_t i = 0; i < slots; ++i) cpp << (i ? ", " : "") << table[i];
  cpp << "};\nconst std::size_t kSlotCount = " << slots << ";\n";
  cpp << "const char* const kShellHashes[] = {";
  for (const auto& script : injected) cpp << c_string(sha256_source(read_file(script))) << ", ";
  cpp << "nullptr};\nconst std::size_t kShellHashCount = " << injected.size() << ";\n";
  std::size_t n = 0;
  for (const auto& [path, hashes] : page_hashes) {
    cpp << "static const char* const kPage" << n++ << "[] = {";
    for (const auto& h : hashes) cpp << c_string(h) << ", ";
    cpp << "nullptr};\n";
  }
  cpp << "const PageHashes kPageHashes[] = {\n";
  n = 0;
  for (const auto& [path, hashes] : page_hashes)
    cpp << "    {" << c_string(path) << ", kPage" << n++ << ", " << hashes.size() << "},\n";
  cpp << "    {nullptr, nullptr, 0}};\nconst std::size_t kPageHashCount = " << page_hashes.size()
      << ";\n"
      << "const unsigned char* blob() { return lumora_asset_blob; }\n\n"
      << "}  // namespace app_lib::config::asset_data\n";

  write_if_changed(out_bin, blob);
  write_if_changed(out_cpp, cpp.str());
  return 0;
}
