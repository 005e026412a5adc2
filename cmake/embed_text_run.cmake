file(READ ${INPUT} content)
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#pragma once\n#include <string_view>\nnamespace ${NAMESPACE} {\ninline constexpr std::string_view ${NAME} = R\"LUMORA_EMBED(${content})LUMORA_EMBED\";\n}\n")
