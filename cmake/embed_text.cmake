# embed_text(INPUT <file> OUTPUT <header> NAME <identifier> NAMESPACE <ns>)
# Writes a header holding the file's text as a std::string_view, regenerated when the file changes.
function(embed_text)
  cmake_parse_arguments(E "" "INPUT;OUTPUT;NAME;NAMESPACE" "" ${ARGN})
  add_custom_command(
    OUTPUT ${E_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${E_INPUT} -DOUTPUT=${E_OUTPUT} -DNAME=${E_NAME}
            -DNAMESPACE=${E_NAMESPACE} -P ${CMAKE_SOURCE_DIR}/cmake/embed_text_run.cmake
    DEPENDS ${E_INPUT} ${CMAKE_SOURCE_DIR}/cmake/embed_text_run.cmake
    VERBATIM)
endfunction()
