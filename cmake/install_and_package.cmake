# What `cmake --install` puts where, and the packages CPack makes of it: a .deb and a .tar.gz on
# Linux, a .zip on Windows.
include(GNUInstallDirs)

if(WIN32)
  # The .zip holds the program and a plain-text README with Windows line ends, side by side.
  configure_file(doc/README-windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS klasyfikator RUNTIME DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
else()
  configure_file(doc/klasyfikator.1.in klasyfikator.1 @ONLY)
  install(TARGETS klasyfikator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/klasyfikator.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Classifies a list of binary numerals into three result files")
set(CPACK_PACKAGE_CONTACT "klasyfikator maintainers <maintainers@klasyfikator.invalid>")
set(CPACK_PACKAGE_VENDOR "klasyfikator maintainers")
set(CPACK_STRIP_FILES TRUE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
endif()
include(CPack)

# With KLASYFIKATOR_WINDOWS_ZIP, building this project also builds the Windows .zip beside its
# own packages, through the windows-package workflow.
option(KLASYFIKATOR_WINDOWS_ZIP "Also build the 32-bit Windows .zip (needs MinGW-w64 for i686)" OFF)
if(KLASYFIKATOR_WINDOWS_ZIP)
  add_custom_target(windows-zip ALL
    COMMAND ${CMAKE_COMMAND} --workflow --preset windows-package
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    USES_TERMINAL VERBATIM)
endif()
