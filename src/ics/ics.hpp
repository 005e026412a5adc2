#pragma once
// The calendar-feed fetch for the web layer, which reaches no network host itself.
#include "shell/invoke.hpp"

namespace app_lib::ics {

/// The `ics_fetch` command: argument `url`; answers {text, content_type} or a sentence.
void ics_fetch(shell::Invoke& call);

}  // namespace app_lib::ics
