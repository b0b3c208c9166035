# What `cmake --install` ships, and so the Debian packages of debian/: the
# library and its header, the tools, the CMake package, the pkg-config file
# and the manual pages.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(morvex_tools "")
foreach(tool hdrgen davod blkcheck)
  if(TARGET ${tool})
    list(APPEND morvex_tools ${tool})
  endif()
endforeach()

install(TARGETS morvex ${morvex_tools} EXPORT MorvexTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/morvex.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The start-up guard: plain objects under fixed names, linked whole by
# morvex_protect(... GUARD) (Morvex::guard, Morvex::guard_warn, made by
# MorvexConfig.cmake) and named by morvex.pc (--variable=guard, guard_warn).
foreach(guard morvex_guard morvex_guard_warn)
  if(TARGET ${guard})
    install(FILES $<TARGET_OBJECTS:${guard}> DESTINATION ${CMAKE_INSTALL_LIBDIR}/morvex
            RENAME ${guard}.o)
  endif()
endforeach()

# The tools are branded files: a copy that the install changes
# (`cmake --install --strip`) is re-branded at the end of the install, as
# morvex_protect does for every protected target.

# CMake package.
set(morvex_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Morvex)
install(EXPORT MorvexTargets NAMESPACE Morvex:: DESTINATION ${morvex_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MorvexConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_LIST_DIR}/MorvexConfig.cmake
  ${CMAKE_CURRENT_LIST_DIR}/MorvexProtect.cmake
  ${CMAKE_CURRENT_LIST_DIR}/MorvexBrand.cmake
  ${CMAKE_CURRENT_LIST_DIR}/MorvexHeader.cmake
  ${PROJECT_BINARY_DIR}/MorvexConfigVersion.cmake
  ${MORVEX_FORMAT_LIMITS_FILE}
  DESTINATION ${morvex_cmake_dir})

# dladdr lives in libdl on older C libraries.
set(morvex_pc_dl_libs "")
if(CMAKE_DL_LIBS AND NOT WIN32)
  set(morvex_pc_dl_libs " -l${CMAKE_DL_LIBS}")
endif()

# pkg-config: written at install time, so that it names the prefix actually
# installed to (`cmake --install --prefix`, DESTDIR included), and
# straight into its place, so that installs running side by side never mix.
install(CODE "
  set(MORVEX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(CMAKE_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(MORVEX_PC_DL_LIBS \"${morvex_pc_dl_libs}\")
  set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/morvex.pc\")
  message(STATUS \"Installing: \${pc}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/morvex.pc.in\" \"\${pc}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc}\")
")

# rpm's macros (rpm/macros.morvex.in): the finishing step of every package
# built where they are installed.  rpm reads them from lib/rpm/macros.d under
# /usr, whatever the multiarch library folder; written at install time, as
# morvex.pc, so that they name the davod actually installed.
if(UNIX AND NOT APPLE AND TARGET davod)
  install(CODE "
    set(MORVEX_DAVOD \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/davod\")
    set(macros \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/rpm/macros.d/macros.morvex\")
    message(STATUS \"Installing: \${macros}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/rpm/macros.morvex.in\" \"\${macros}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${macros}\")
  ")
endif()

# Manual pages.
install(FILES ${PROJECT_SOURCE_DIR}/man/hdrgen.1 ${PROJECT_SOURCE_DIR}/man/davod.1
              ${PROJECT_SOURCE_DIR}/man/blkcheck.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/man/morvex.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)

# Everything the install ships and nothing more (no tests, no benchmarks):
# `cmake --build DIR --target morvex_installed` before `cmake --install`.
add_custom_target(morvex_installed)
add_dependencies(morvex_installed morvex ${morvex_tools})
foreach(guard morvex_guard morvex_guard_warn)
  if(TARGET ${guard})
    add_dependencies(morvex_installed ${guard})
  endif()
endforeach()
