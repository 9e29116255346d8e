# Where the installed program finds its shipped files, the display-width
# library, and the install rules (make install / cmake --install).
include(GNUInstallDirs)

find_package(PkgConfig REQUIRED)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)

set(KX_VERSION "2.0")
# The build tree's program reads the shipped files from the source tree;
# an installed one from <prefix>/share/kavorex beside its bin directory,
# or from the prefix it was configured for.
set(KX_INSTALL_SHARE_DIR "${CMAKE_INSTALL_FULLDATADIR}/kavorex")
set(KX_SHIPPED_FILES
  share/kx2.ASE share/kx2.COL share/kx2.dat share/kx2.hlp share/kx2.pre share/kx.sh)

install(TARGETS kx2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KX_SHIPPED_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kavorex)
install(FILES doc/kx2.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Removes what the last install wrote (its manifest in the build tree).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake)
