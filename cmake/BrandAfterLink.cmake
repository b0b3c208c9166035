# Brands one of the project's own tools with davod after every link of it
# (cmake/BrandExecutable.cmake does the work):
#   morvex_brand_after_link(<target> [SWITCHES <switch>...])
# davod brands itself; any other target is built after davod.  A cross
# build runs davod, and the branded davod's own check, under its emulator.
# With MORVEX_STRIP_TOOLS on (packages turn it on), the linked file is
# stripped before it is branded: a strip after branding would break the
# brand.  The install copies the file as it is: an RPATH rewrite would break
# the brand too.
option(MORVEX_STRIP_TOOLS "Strip the tools before they are branded (for packages)" OFF)
set(morvex_tool_strip "")
if(MORVEX_STRIP_TOOLS)
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "MORVEX_STRIP_TOOLS is on, but no strip program was found (CMAKE_STRIP)")
  endif()
  set(morvex_tool_strip ${CMAKE_STRIP})
  if(NOT APPLE)
    # GNU strip: also the sections that Debian's dh_strip removes.
    list(APPEND morvex_tool_strip --remove-section=.comment --remove-section=.note)
  endif()
endif()

function(morvex_brand_after_link target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SWITCHES")
  if(NOT target STREQUAL "davod")
    add_dependencies(${target} davod)
  endif()
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  if(MORVEX_STRIP_TOOLS AND NOT MSVC AND NOT APPLE)
    # Stripped by the linker as well: the build ID it writes is then taken
    # over the stripped file only, not over debugging information, which the
    # compiler does not always write the same for the same code.
    target_link_options(${target} PRIVATE -s)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DDAVOD=$<TARGET_FILE:davod> -DTARGET=$<TARGET_FILE:${target}>
            "-DSWITCHES=${arg_SWITCHES}" "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            "-DSTRIP=${morvex_tool_strip}"
            -P ${PROJECT_SOURCE_DIR}/cmake/BrandExecutable.cmake
    COMMENT "Branding ${target}"
    VERBATIM)
endfunction()
