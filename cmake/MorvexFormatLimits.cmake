# Takes the limits of the signature array from the format's own header
# (lib/record_layout.h), where they are stated once, and writes them as
# MorvexFormatLimits.cmake into the build tree for morvex_protect() and the
# installed package.  Sets MORVEX_FORMAT_LIMITS_FILE to that file.
set(_morvex_layout "${PROJECT_SOURCE_DIR}/lib/record_layout.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_morvex_layout}")
set(_morvex_limits "# Generated from lib/record_layout.h: the limits of the signature array.\n")
foreach(_morvex_pair kMinSignatureLength:MORVEX_MIN_SIGNATURE_LENGTH
                     kMaxSignatureLength:MORVEX_MAX_SIGNATURE_LENGTH
                     kMaxUserDataSize:MORVEX_MAX_USER_SIZE)
  string(REPLACE ":" ";" _morvex_pair "${_morvex_pair}")
  list(GET _morvex_pair 0 _morvex_name)
  list(GET _morvex_pair 1 _morvex_var)
  file(STRINGS "${_morvex_layout}" _morvex_line
       REGEX "^constexpr int ${_morvex_name} = [0-9]+;")
  if(NOT _morvex_line MATCHES "= ([0-9]+)")
    message(FATAL_ERROR "${_morvex_layout} does not define ${_morvex_name}")
  endif()
  string(APPEND _morvex_limits "set(${_morvex_var} ${CMAKE_MATCH_1})\n")
endforeach()
set(MORVEX_FORMAT_LIMITS_FILE "${PROJECT_BINARY_DIR}/MorvexFormatLimits.cmake")
file(CONFIGURE OUTPUT "${MORVEX_FORMAT_LIMITS_FILE}" CONTENT "${_morvex_limits}")
unset(_morvex_layout)
unset(_morvex_limits)
unset(_morvex_pair)
unset(_morvex_name)
unset(_morvex_var)
unset(_morvex_line)
