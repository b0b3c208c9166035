# Brands one of the project's own tools with davod after every link of it
# (cmake/BrandExecutable.cmake does the work):
#   morvex_brand_after_link(<target> [SWITCHES <switch>...])
# davod brands itself; any other target is built after davod.  A cross
# build runs davod, and the branded davod's own check, under its emulator.
# The install copies the file as it is: an RPATH rewrite would break the
# brand.
function(morvex_brand_after_link target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SWITCHES")
  if(NOT target STREQUAL "davod")
    add_dependencies(${target} davod)
  endif()
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DDAVOD=$<TARGET_FILE:davod> -DTARGET=$<TARGET_FILE:${target}>
            "-DSWITCHES=${arg_SWITCHES}" "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -P ${PROJECT_SOURCE_DIR}/cmake/BrandExecutable.cmake
    COMMENT "Branding ${target}"
    VERBATIM)
endfunction()
