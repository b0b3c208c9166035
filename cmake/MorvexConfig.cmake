# Morvex CMake package: imported targets Morvex::morvex (the check library),
# Morvex::hdrgen, Morvex::davod and Morvex::blkcheck (the tools), and the
# function morvex_protect() (see MorvexProtect.cmake).
#
#   find_package(Morvex 2 REQUIRED)
#   add_executable(app main.c)
#   morvex_protect(app CHECK crc32)
#
# Morvex::guard and Morvex::guard_warn are the start-up guard's objects, for
# morvex_protect(... GUARD [WARN]).
include("${CMAKE_CURRENT_LIST_DIR}/MorvexTargets.cmake")
foreach(_morvex_guard guard guard_warn)
  get_filename_component(_morvex_object
    "${CMAKE_CURRENT_LIST_DIR}/../../morvex/morvex_${_morvex_guard}.o" ABSOLUTE)
  if(EXISTS "${_morvex_object}" AND NOT TARGET Morvex::${_morvex_guard})
    add_library(Morvex::${_morvex_guard} OBJECT IMPORTED)
    set_target_properties(Morvex::${_morvex_guard} PROPERTIES
      IMPORTED_OBJECTS "${_morvex_object}" INTERFACE_LINK_LIBRARIES Morvex::morvex)
  endif()
endforeach()
unset(_morvex_guard)
unset(_morvex_object)
include("${CMAKE_CURRENT_LIST_DIR}/MorvexProtect.cmake")
