# What `cmake --install` puts where, and the packages made of it: a .deb (CPack) and a .tar.gz
# whose program is linked statically on Linux, a .zip (CPack) on Windows.
include(GNUInstallDirs)

# The man page as the tests read it; the one installed is made as it is installed (below), so that
# its SEE ALSO names the README where that prefix puts it.
configure_file(doc/klasyfikator.1.in klasyfikator.1 @ONLY)
configure_file(doc/klasyfikator.pl.1.in klasyfikator.pl.1 @ONLY)
# The changelog, gzipped with neither name nor time stamp inside, as Debian wants it.
add_custom_command(OUTPUT changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/doc/debian/changelog > changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/debian/changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)

# The page (cmake --workflow --preset web makes it), shipped where its user finds it and opens it
# in a browser without running anything: beside the program on Windows, in share/klasyfikator on
# Linux.
set(KLASYFIKATOR_PAGE ${CMAKE_SOURCE_DIR}/build/web/klasyfikator.html CACHE FILEPATH
    "The page to ship, klasyfikator.html")
if(EXISTS ${KLASYFIKATOR_PAGE})
  if(WIN32)
    install(FILES ${KLASYFIKATOR_PAGE} DESTINATION .)
  else()
    install(FILES ${KLASYFIKATOR_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/klasyfikator)
  endif()
else()
  message(STATUS "No page to ship: ${KLASYFIKATOR_PAGE} is not built (cmake --workflow --preset web)")
endif()

if(WIN32)
  # The .zip holds the program, plain-text READMEs in English and Polish (UTF-8 with a byte-order
  # mark, which every Notepad reads as such) and the licence, with Windows line ends.
  configure_file(doc/README-windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(doc/CZYTAJ-windows.txt CZYTAJ.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS klasyfikator RUNTIME DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/CZYTAJ.txt
                ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
  # An empty folder for the list, so that the unpacked .zip is ready for a double-click once
  # liczby.txt is in it.
  install(DIRECTORY DESTINATION Dane_PR2)
else()
  add_custom_target(compressed-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
  install(TARGETS klasyfikator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Installed stripped, as packages ship it; the build keeps its symbols for the checks of CI.
  if(CMAKE_STRIP AND NOT KLASYFIKATOR_SANITIZE)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/klasyfikator\"
      COMMAND_ERROR_IS_FATAL ANY)")
  endif()
  # The man page, gzipped as Debian wants it. A prefix of / (which the install script sees as
  # empty) is the .tar.gz's folder, wherever it is unpacked.
  install(CODE "
    set(PROJECT_VERSION ${PROJECT_VERSION})
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/\" OR CMAKE_INSTALL_PREFIX STREQUAL \"\")
      set(CMAKE_INSTALL_FULL_DOCDIR \"${CMAKE_INSTALL_DOCDIR} in the folder that holds bin/klasyfikator\")
      set(KLASYFIKATOR_DOC_PLACE_PL \"${CMAKE_INSTALL_DOCDIR} w folderze, w którym jest bin/klasyfikator\")
    else()
      set(CMAKE_INSTALL_FULL_DOCDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
      set(KLASYFIKATOR_DOC_PLACE_PL \"\${CMAKE_INSTALL_FULL_DOCDIR}\")
    endif()
    foreach(page IN ITEMS klasyfikator klasyfikator.pl)
      configure_file(${CMAKE_SOURCE_DIR}/doc/\${page}.1.in
                     ${CMAKE_BINARY_DIR}/installed/\${page}/klasyfikator.1 @ONLY)
      execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/installed/\${page}/klasyfikator.1
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    file(INSTALL ${CMAKE_BINARY_DIR}/installed/klasyfikator/klasyfikator.1.gz
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
    file(INSTALL ${CMAKE_BINARY_DIR}/installed/klasyfikator.pl/klasyfikator.1.gz
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/pl/man1\")")
  if(KLASYFIKATOR_POLISH_CATALOGUE)
    install(FILES ${KLASYFIKATOR_POLISH_CATALOGUE}
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/pl/LC_MESSAGES)
  endif()
  # The licence is in the copyright file, as Debian wants it.
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES doc/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES doc/klasyfikator.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME klasyfikator)
  install(FILES doc/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME klasyfikator COMPONENT debian)
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classify a list of binary numerals into three result files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "klasyfikator reads a list of binary numerals and writes those with an even
value to przez2.txt, those with a value divisible by 8 to przez8.txt, and the
positions of the smallest and the largest value to maxmin.txt. It reads lists
of any length at about the speed of the disk, says where each byte other than
0 and 1 stands, and replaces its three result files all together or not at
all.")
set(CPACK_PACKAGE_CONTACT "klasyfikator developers <developers@klasyfikator.example.org>")
set(CPACK_PACKAGE_VENDOR "klasyfikator developers")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
if(WIN32)
  # The .exe is stripped as it is linked; stripping it again would write a time stamp into it.
  set(CPACK_STRIP_FILES FALSE)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
else()
  set(CPACK_STRIP_FILES TRUE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The program is linked statically: it needs no package of the system's.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  if(KLASYFIKATOR_DEBIAN_ARCHITECTURE)  # a cross build's, from its toolchain file
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KLASYFIKATOR_DEBIAN_ARCHITECTURE})
  endif()
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The .deb is made last, after the .tar.gz and the .zip: then SHA256SUMS covers all three.
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/write_checksums.cmake)
endif()
include(CPack)

# With KLASYFIKATOR_LINUX_TARBALL, building also makes build/packages/klasyfikator-VERSION-
# Linux.tar.gz (for x86-64; -Linux-ARCHITECTURE.tar.gz for the others): the installed files
# under one folder, to be unpacked anywhere. The lintian override is the .deb's alone.
option(KLASYFIKATOR_LINUX_TARBALL "Also build the Linux .tar.gz" OFF)
if(KLASYFIKATOR_LINUX_TARBALL)
  set(tarball_name klasyfikator-${PROJECT_VERSION}-Linux)
  if(KLASYFIKATOR_DEBIAN_ARCHITECTURE)
    string(APPEND tarball_name -${KLASYFIKATOR_DEBIAN_ARCHITECTURE})
  endif()
  set(stage ${CMAKE_BINARY_DIR}/tarball)
  set(packages ${CMAKE_SOURCE_DIR}/build/packages)
  add_custom_target(linux-tarball ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}/${tarball_name}
            ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix / --component Unspecified
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packages}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar czf
            ${packages}/${tarball_name}.tar.gz --mtime=1970-01-01 ${tarball_name}
    DEPENDS klasyfikator compressed-changelog
    VERBATIM)
endif()

# With KLASYFIKATOR_WINDOWS_ZIP, building this project also builds the Windows .zip beside its
# own packages, through the windows-package workflow.
option(KLASYFIKATOR_WINDOWS_ZIP "Also build the 32-bit Windows .zip (needs MinGW-w64 for i686)" OFF)
if(KLASYFIKATOR_WINDOWS_ZIP)
  add_custom_target(windows-zip ALL
    COMMAND ${CMAKE_COMMAND} --workflow --preset windows-package
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    USES_TERMINAL VERBATIM)
endif()
