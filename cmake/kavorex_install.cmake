# Where the installed program finds its shipped files, the display-width
# library, and the install rules (make install / cmake --install).
include(GNUInstallDirs)

find_package(PkgConfig REQUIRED)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)

set(KX_VERSION "2.0")
# The build tree's program reads the shipped files from the source tree;
# an installed one from <prefix>/share/kavorex beside its bin directory,
# or from the prefix it was configured for.
set(KX_INSTALL_SHARE_DIR "${CMAKE_INSTALL_FULL_DATADIR}/kavorex")
set(KX_SHIPPED_FILES
  share/kx2.ASE share/kx2.COL share/kx2.dat share/kx2.hlp share/kx2.pre share/kx.sh)

# kxd, the DOS build, goes beside kx2 and reads the same shipped files.
install(TARGETS kx2 kxd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KX_SHIPPED_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kavorex)
install(FILES doc/kx2.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What the rules above write, relative to the prefix: uninstall removes
# these from any prefix (the install manifest names only the last one).
set(KX_INSTALLED "${CMAKE_INSTALL_BINDIR}/kx2\n${CMAKE_INSTALL_BINDIR}/kxd\n${CMAKE_INSTALL_MANDIR}/man1/kx2.1\n")
foreach(shipped ${KX_SHIPPED_FILES})
  get_filename_component(name ${shipped} NAME)
  string(APPEND KX_INSTALLED "${CMAKE_INSTALL_DATADIR}/kavorex/${name}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/kx_installed_files.txt "${KX_INSTALLED}")
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DPREFIX=${CMAKE_INSTALL_PREFIX} -DFILES=${CMAKE_BINARY_DIR}/kx_installed_files.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake)
