#pragma once
// The read-aloud commands: what is installed, text cut into sentences, one sentence as samples,
// and freeing the engine or removing the pack.
#include <functional>

#include "shell/invoke.hpp"

namespace app_lib::voice {

void voice_status(shell::Invoke& call);
void voice_sentences(shell::Invoke& call);
void voice_speak(shell::Invoke& call);
void voice_unload(shell::Invoke& call);
void voice_remove(shell::Invoke& call);

/// Runs inside every synthesis while the engine is held; for tests of a synthesis that ends
/// abnormally. Empty clears it.
void set_synthesis_hook_for_tests(std::function<void()> hook);

}  // namespace app_lib::voice
