# Morvex CMake package: imported targets Morvex::morvex (the check library),
# Morvex::hdrgen, Morvex::davod and Morvex::blkcheck (the tools), and the
# function morvex_protect() (see MorvexProtect.cmake).
#
#   find_package(Morvex 2 REQUIRED)
#   add_executable(app main.c)
#   morvex_protect(app CHECK crc32)
include("${CMAKE_CURRENT_LIST_DIR}/MorvexTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/MorvexProtect.cmake")
