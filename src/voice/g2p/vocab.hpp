#pragma once
// The voice model's phoneme vocabulary: the 114 symbols it takes and their input ids, and
// the clean-up a phoneme string gets before it becomes ids.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib::voice::g2p {

/// The input id of one symbol; absent for every character the voice does not know.
std::optional<std::int64_t> id_of(char32_t symbol);

/// The ids of the string's characters in order, characters without an id skipped.
std::vector<std::int64_t> ids(std::string_view phonemes);

/// The string with every character that has no id removed.
std::string vocabulary_filter(std::string_view phonemes);

/// The pieces between single spaces, empty pieces dropped.
std::vector<std::string_view> space_collapse(std::string_view phonemes);

}  // namespace app_lib::voice::g2p
