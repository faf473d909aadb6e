# Writes the program's .rc and manifest for a version, a build number and an icon file.
# Included by host/CMakeLists.txt; also runs on its own for the Windows checks:
#   cmake -DOUT=<dir> -DVERSION=1.0.0 -DBUILD_NUMBER=1 -DICON=<file.ico> -P resources.cmake
function(quivo_windows_resources out version build icon)
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "Windows version resource: version must be three numbers, not '${version}'")
  endif()
  if(NOT build MATCHES "^[0-9]+$" OR build GREATER 65535)
    message(FATAL_ERROR "Windows version resource: build number must be 0 to 65535, not '${build}'")
  endif()
  string(REPLACE "." "," commas "${version}")
  set(QUIVO_VERSION_COMMAS "${commas},${build}")
  set(QUIVO_VERSION_TEXT "${version}+${build}")
  set(QUIVO_VERSION_NUMERIC "${version}.${build}")
  set(QUIVO_ICON_FILE "${icon}")
  set(QUIVO_MANIFEST_FILE "${out}/quivo.manifest")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/quivo.manifest.in ${out}/quivo.manifest @ONLY)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/quivo.rc.in ${out}/quivo.rc @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  quivo_windows_resources("${OUT}" "${VERSION}" "${BUILD_NUMBER}" "${ICON}")
endif()
