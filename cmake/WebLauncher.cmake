# build-web/rada: the WebAssembly rada (rada.js) run by node on the real file system
# (-sNODERAWFS), with the same arguments, output and exit code as the desktop build's rada.
find_program(RADA_NODE node REQUIRED)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/rada.launcher CONTENT [=[#!/bin/sh
# rada in WebAssembly under node. node 20 fetches the .wasm by URL and fails on a file path
# unless told not to.
RADA_PROGRAM="$0" exec "@RADA_NODE@" --no-experimental-fetch "$(dirname "$0")/rada.js" "$@"
]=] @ONLY)
file(CHMOD ${CMAKE_BINARY_DIR}/rada.launcher FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Named rada once rada.js is linked, so that build-web/rada never runs a stale or missing program.
add_custom_command(TARGET rada POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/rada.launcher
                                                  ${CMAKE_BINARY_DIR}/rada)
target_link_options(rada PRIVATE "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WebProgram.js")
set_property(TARGET rada APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WebProgram.js)
