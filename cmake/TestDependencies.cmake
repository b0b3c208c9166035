# GoogleTest and zlib for the tests, on the build machine or for a cross host.
#
# A library that find_package() offers is used only when a program for the
# configured host links with it: a 64-bit libgtest cannot serve a -m32 build,
# and a cross build finds none at all.  GoogleTest then comes from its sources
# (MORVEX_GTEST_SOURCE_DIR, by default where Debian's googletest package puts
# them); zlib is optional and its comparison test is skipped without it.

include_guard(GLOBAL)

set(MORVEX_GTEST_SOURCE_DIR "/usr/src/googletest"
    CACHE PATH "GoogleTest sources, built when no installed GoogleTest fits the host")

# True in out_var when a small program links with the given targets.
function(morvex_links_with out_var)
  set(dir ${CMAKE_BINARY_DIR}/CMakeFiles/morvex_link_checks/${out_var})
  file(WRITE ${dir}/main.cpp "int main() { return 0; }\n")
  try_compile(ok ${dir}/build SOURCES ${dir}/main.cpp
              LINK_LIBRARIES ${ARGN}
              CXX_STANDARD 20)
  set(${out_var} ${ok} PARENT_SCOPE)
endfunction()

macro(morvex_find_gtest)
  find_package(GTest QUIET)
  if(GTest_FOUND)
    morvex_links_with(MORVEX_INSTALLED_GTEST_LINKS GTest::gtest GTest::gtest_main)
  endif()
  if(NOT GTest_FOUND OR NOT MORVEX_INSTALLED_GTEST_LINKS)
    if(NOT EXISTS ${MORVEX_GTEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "No GoogleTest for this host and no sources in "
                          "${MORVEX_GTEST_SOURCE_DIR} (Debian package googletest)")
    endif()
    message(STATUS "GoogleTest: built from ${MORVEX_GTEST_SOURCE_DIR}")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${MORVEX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
endmacro()

# MORVEX_HAVE_ZLIB: zlib exists for the host.
macro(morvex_find_zlib)
  find_package(ZLIB QUIET)
  set(MORVEX_HAVE_ZLIB OFF)
  if(ZLIB_FOUND)
    morvex_links_with(MORVEX_ZLIB_LINKS ZLIB::ZLIB)
    if(MORVEX_ZLIB_LINKS)
      set(MORVEX_HAVE_ZLIB ON)
    endif()
  endif()
  if(NOT MORVEX_HAVE_ZLIB)
    message(STATUS "zlib: none for this host; its comparison test is skipped")
  endif()
endmacro()
