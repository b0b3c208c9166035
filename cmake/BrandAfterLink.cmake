# Brands one of the project's own tools with davod as it is linked, the way
# morvex_protect brands a user's target (MorvexBrand.cmake does the work):
#   morvex_brand_after_link(<target> [SWITCHES <switch>...])
# davod brands itself; any other target is built after davod.  A cross
# build runs davod, and the branded davod's own check, under its emulator.
# With MORVEX_STRIP_TOOLS on (packages turn it on), the linked file is
# stripped before it is branded.  The installed copies are re-branded when
# the install changes them (`cmake --install --strip`).
include(MorvexProtect)

option(MORVEX_STRIP_TOOLS "Strip the tools before they are branded (for packages)" OFF)
set(morvex_tool_strip "")
if(MORVEX_STRIP_TOOLS)
  _morvex_strip_command(morvex_tool_strip "MORVEX_STRIP_TOOLS is on")
endif()

function(morvex_brand_after_link target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SWITCHES")
  if(NOT target STREQUAL "davod")
    add_dependencies(${target} davod)
  endif()
  # The build's file is the file installed: no run path to rewrite.
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  if(MORVEX_STRIP_TOOLS AND NOT MSVC AND NOT APPLE)
    # Stripped by the linker as well: the build ID it writes is then taken
    # over the stripped file only, not over debugging information, which the
    # compiler does not always write the same for the same code.
    target_link_options(${target} PRIVATE -s)
  endif()
  # blkcheck is built after davod and brands nothing here; it checks the
  # installed copies.
  _morvex_brand_module(${target} davod blkcheck "${arg_SWITCHES}" STRIP "${morvex_tool_strip}")
endfunction()
