# The version is written once, in config/version.txt; npm's files must say the same, and a change to
# any of them configures the build again, so a mismatch stops the build.
file(STRINGS ${CMAKE_SOURCE_DIR}/config/version.txt LUMORA_VERSION LIMIT_COUNT 1)
string(STRIP "${LUMORA_VERSION}" LUMORA_VERSION)
if(NOT LUMORA_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "config/version.txt must hold one version such as 1.2.3, not '${LUMORA_VERSION}'")
endif()
foreach(npm_file package.json package-lock.json)
  file(READ ${CMAKE_SOURCE_DIR}/${npm_file} npm_text)
  string(JSON npm_version ERROR_VARIABLE npm_error GET "${npm_text}" version)
  if(NOT npm_version STREQUAL LUMORA_VERSION)
    message(FATAL_ERROR
      "${npm_file} gives version '${npm_version}' but config/version.txt gives '${LUMORA_VERSION}'")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/config/version.txt ${CMAKE_SOURCE_DIR}/package.json
  ${CMAKE_SOURCE_DIR}/package-lock.json)
