# Turns the World Magnetic Model's coefficient file (data/WMM2025.COF, as NOAA publishes it)
# into a C++ source with the same numbers as literals, so that the program reads no file at run
# time. Runs at configure time; a change to the file configures again.
#   wmm_generate_coefficients(COF_FILE OUTPUT_FILE)
function(wmm_generate_coefficients cof output)
  file(STRINGS "${cof}" lines)
  list(GET lines 0 header)
  string(REGEX MATCH "^[ \t]*([0-9.]+)[ \t]+([A-Za-z0-9-]+)" matched "${header}")
  if(NOT matched)
    message(FATAL_ERROR "${cof}: the first line holds no epoch and model name")
  endif()
  set(epoch "${CMAKE_MATCH_1}")
  set(model "${CMAKE_MATCH_2}")
  list(REMOVE_AT lines 0)
  set(rows "")
  set(count 0)
  set(number "-?[0-9]+\\.?[0-9]*")
  foreach(line IN LISTS lines)
    if(line MATCHES "^9999")  # the file's end mark
      break()
    endif()
    if(NOT line MATCHES "^[ \t]*([0-9]+)[ \t]+([0-9]+)[ \t]+(${number})[ \t]+(${number})[ \t]+(${number})[ \t]+(${number})[ \t]*$")
      message(FATAL_ERROR "${cof}: a coefficient line that does not read: '${line}'")
    endif()
    string(APPEND rows "    {${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}, ${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}},\n")
    math(EXPR count "${count} + 1")
  endforeach()
  file(WRITE "${output}.new"
"// Generated at configure time from ${model} (data/WMM2025.COF) by cmake/wmm_coefficients.cmake.
#include \"geometry/wmm_coefficients.h\"

namespace kivron {

const WmmModel kWmm2025 = {
  ${epoch}, \"${model}\", {{
${rows}  }}};

static_assert(${count} == kWmmCoefficientCount, \"the coefficient file holds another degree\");

}  // namespace kivron
")
  # Rewritten only when it changed, so that configuring again rebuilds nothing.
  configure_file("${output}.new" "${output}" COPYONLY)
  file(REMOVE "${output}.new")
endfunction()
