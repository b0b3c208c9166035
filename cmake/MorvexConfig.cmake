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
#
# It needs CMake 3.25 or later, and works whatever cmake_minimum_required the
# consumer states (or none): the policies it relies on are set here, and the
# functions defined here keep them wherever they are called.
if(CMAKE_VERSION VERSION_LESS 3.25)
  message(FATAL_ERROR "Morvex needs CMake 3.25 or later; this is CMake ${CMAKE_VERSION}. "
                      "Install a newer CMake (e.g. from your distribution's backports).")
endif()
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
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
cmake_policy(POP)
