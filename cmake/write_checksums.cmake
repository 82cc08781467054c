# Writes SHA256SUMS beside the packages, in the form `sha256sum -c SHA256SUMS` reads: those that
# CPack just made (CPACK_PACKAGE_FILES, still in its staging folder) and those already in the
# packages' folder (CPACK_PACKAGE_DIRECTORY). Run by CPack after it packs
# (CPACK_POST_BUILD_SCRIPTS), before it copies its packages there.
set(paths ${CPACK_PACKAGE_FILES})
file(GLOB made_before "${CPACK_PACKAGE_DIRECTORY}/*.deb" "${CPACK_PACKAGE_DIRECTORY}/*.tar.gz"
     "${CPACK_PACKAGE_DIRECTORY}/*.zip")
list(APPEND paths ${made_before})
set(lines "")
foreach(path IN LISTS paths)
  get_filename_component(name "${path}" NAME)
  file(SHA256 "${path}" sum)
  list(APPEND lines "${sum}  ${name}")
endforeach()
list(REMOVE_DUPLICATES lines)
list(SORT lines)
list(JOIN lines "\n" sums)
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sums}\n")
message(STATUS "SHA256SUMS in ${CPACK_PACKAGE_DIRECTORY}: ${paths}")
