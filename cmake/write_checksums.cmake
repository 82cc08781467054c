# Writes SHA256SUMS beside the packages in the folder where CPack put the one it just made, in
# the form `sha256sum -c SHA256SUMS` reads. Run by CPack after it packs (CPACK_POST_BUILD_SCRIPTS).
list(GET CPACK_PACKAGE_FILES 0 made)
get_filename_component(folder "${made}" DIRECTORY)
file(GLOB packages RELATIVE "${folder}" "${folder}/*.deb" "${folder}/*.tar.gz" "${folder}/*.zip")
list(SORT packages)
set(sums "")
foreach(package IN LISTS packages)
  file(SHA256 "${folder}/${package}" sum)
  string(APPEND sums "${sum}  ${package}\n")
endforeach()
file(WRITE "${folder}/SHA256SUMS" "${sums}")
message(STATUS "SHA256SUMS: ${packages}")
