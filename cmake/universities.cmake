# universities_header(INPUT <json> OUTPUT <header>)
# Writes the back end's constants of the university table: every university, the sites of the
# learning platform (those that have one, in table order), the platform's domains and the default
# site. The file is read at configure time and a change to it configures the build again.
function(universities_header)
  cmake_parse_arguments(U "" "INPUT;OUTPUT" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${U_INPUT})
  file(READ ${U_INPUT} table)

  macro(quoted out value)
    string(REPLACE "\\" "\\\\" _q "${value}")
    string(REPLACE "\"" "\\\"" _q "${_q}")
    set(${out} "\"${_q}\"")
  endmacro()
  macro(optional_field out row object field)
    string(JSON _type TYPE "${table}" universities ${row} ${object})
    if(_type STREQUAL "NULL")
      set(${out} "\"\"")
    else()
      string(JSON _value GET "${table}" universities ${row} ${object} ${field})
      quoted(${out} "${_value}")
    endif()
  endmacro()

  set(rows "")
  set(sites "")
  set(default_site "")
  string(JSON count LENGTH "${table}" universities)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON id GET "${table}" universities ${i} id)
    string(JSON name GET "${table}" universities ${i} name)
    quoted(id_q "${id}")
    quoted(name_q "${name}")
    optional_field(platform_name ${i} platform name)
    optional_field(platform_host ${i} platform host)
    optional_field(timetable_url ${i} timetable url)
    string(APPEND rows
      "    {${id_q}, ${name_q}, ${platform_name}, ${platform_host}, ${timetable_url}},\n")
    if(NOT platform_host STREQUAL "\"\"")
      string(APPEND sites "    {${id_q}, ${platform_name}, ${platform_host}},\n")
      if(default_site STREQUAL "")
        string(JSON host GET "${table}" universities ${i} platform host)
        quoted(default_site "https://${host}")
      endif()
    endif()
  endforeach()

  set(domains "")
  string(JSON count LENGTH "${table}" platformDomains suffixes)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON suffix GET "${table}" platformDomains suffixes ${i})
    quoted(suffix_q "${suffix}")
    string(APPEND domains "    ${suffix_q},\n")
  endforeach()

  file(CONFIGURE OUTPUT ${U_OUTPUT} @ONLY CONTENT
"// Generated from config/universities.json; do not edit.
#pragma once

namespace app_lib::config {

inline constexpr University kUniversities[] = {
@rows@};

inline constexpr PlatformSite kPlatformSites[] = {
@sites@};

inline constexpr std::string_view kPlatformDomains[] = {
@domains@};

inline constexpr std::string_view kDefaultPlatformUrl = @default_site@;

}  // namespace app_lib::config
")
endfunction()
