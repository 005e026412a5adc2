/*
 * Places the generated documents in the library as raw bytes and defines the accessors declared in
 * data.hpp. Each LEXIPHON_INCBIN line emits assembler that puts one file between two symbols, then
 * a function that returns a view from the first symbol to the second. Nothing is copied or parsed,
 * and the views stay valid while the library is loaded.
 */
#include "data.hpp"

// Each generated document is pulled in whole by the assembler; LEXIPHON_DATA_DIR is the
// build's output folder of the generator.
#define LEXIPHON_STR2(x) #x
// Two steps are needed because # does not expand its argument: LEXIPHON_STR2 alone would give the
// macro's name instead of the folder.
#define LEXIPHON_STR(x) LEXIPHON_STR2(x)
// C linkage keeps the C++ names equal to the assembler labels, and .previous returns to the
// section that was active before. The length is end minus begin, as .incbin adds no terminating
// zero.
#define LEXIPHON_INCBIN(name, file)                                                     \
  asm(".section .rodata\n"                                                              \
      ".global lexiphon_" #name                                                         \
      "_begin\n"                                                                        \
      ".global lexiphon_" #name                                                         \
      "_end\n"                                                                          \
      ".balign 16\n"                                                                    \
      "lexiphon_" #name                                                                 \
      "_begin:\n"                                                                       \
      ".incbin \"" LEXIPHON_STR(LEXIPHON_DATA_DIR) "/" file                             \
                                                   "\"\n"                               \
                                                   "lexiphon_" #name                    \
                                                   "_end:\n"                            \
                                                   ".previous\n");                      \
  extern "C" const char lexiphon_##name##_begin[];                                      \
  extern "C" const char lexiphon_##name##_end[];                                        \
  std::string_view lexiphon::data::name() {                                             \
    return {lexiphon_##name##_begin,                                                    \
            static_cast<std::size_t>(lexiphon_##name##_end - lexiphon_##name##_begin)}; \
  }

LEXIPHON_INCBIN(us_gold, "us_gold.json")
LEXIPHON_INCBIN(us_silver, "us_silver.json")
LEXIPHON_INCBIN(gb_gold, "gb_gold.json")
LEXIPHON_INCBIN(gb_silver, "gb_silver.json")
LEXIPHON_INCBIN(weights, "weights.json")
LEXIPHON_INCBIN(classes, "classes.txt")
LEXIPHON_INCBIN(tags, "tags.json")
