# cmake -DREADELF=... -DPROGRAM=... -DUNWANTED="libcurl;libcrypto" -P check_needed.cmake
# Fails when PROGRAM names one of the UNWANTED libraries as needed at start: those are opened
# when first used, and linking one again would load it (and its own) before every page.
execute_process(COMMAND "${READELF}" -d "${PROGRAM}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${out}")
if(needed STREQUAL "")
  message(FATAL_ERROR "no needed libraries found in ${PROGRAM}: the check reads nothing")
endif()
foreach(lib ${UNWANTED})
  foreach(line ${needed})
    if(line MATCHES "\\[${lib}\\.so")
      message(FATAL_ERROR "${PROGRAM} is linked to ${lib}, which it should open only when needed: ${line}")
    endif()
  endforeach()
endforeach()
