# Build identity and deployment settings, read once from the JSON files and written into one
# generated header, so the native code and the page take the same values.

function(zuvra_cxx_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  string(REPLACE "?" "\\?" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# zuvra_json_string(OUT JSON FILE KEY...): the string at that path, or a configure error.
function(zuvra_json_string out json what)
  string(JSON type ERROR_VARIABLE err TYPE "${json}" ${ARGN})
  if(err OR NOT type STREQUAL "STRING")
    string(JOIN "." path ${ARGN})
    message(FATAL_ERROR "${what}: \"${path}\" must be a string")
  endif()
  string(JSON value GET "${json}" ${ARGN})
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(zuvra_write_identity identity_file settings_file header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${identity_file}" "${settings_file}")
  file(READ "${identity_file}" identity)
  file(READ "${settings_file}" settings)

  foreach(key product title version build identifier userAgent)
    zuvra_json_string(v "${identity}" "${identity_file}" ${key})
    zuvra_cxx_literal(ZUVRA_ID_${key} "${v}")
  endforeach()
  foreach(key webBaseUrl updateManifestUrl)
    zuvra_json_string(v "${settings}" "${settings_file}" ${key})
    zuvra_cxx_literal(ZUVRA_SET_${key} "${v}")
  endforeach()

  string(JSON n ERROR_VARIABLE err LENGTH "${settings}" releasePrefixes)
  if(err OR NOT n EQUAL 2)
    message(FATAL_ERROR "${settings_file}: \"releasePrefixes\" must list two prefixes")
  endif()
  zuvra_json_string(p0 "${settings}" "${settings_file}" releasePrefixes 0)
  zuvra_json_string(p1 "${settings}" "${settings_file}" releasePrefixes 1)
  zuvra_cxx_literal(ZUVRA_SET_prefix0 "${p0}")
  zuvra_cxx_literal(ZUVRA_SET_prefix1 "${p1}")

  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/build_identity.h.in" "${header}" @ONLY)
endfunction()
