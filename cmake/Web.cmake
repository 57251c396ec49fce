# The WebAssembly build (emcmake cmake): the core's header-only dependencies from Debian's own
# folders, fmt header-only, the Intl culture, and the tests run under node.
#
# Never /usr/include itself on the include path: the host's libc headers there break emscripten's.
# Each library's folder is linked into one folder of the build instead.
set(rada_web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${rada_web_include})
foreach(dir fmt nlohmann glm fast_float stb rapidxml)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "The WebAssembly build needs /usr/include/${dir}: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${rada_web_include}/${dir} SYMBOLIC)
endforeach()

foreach(lib nlohmann_json::nlohmann_json fmt::fmt glm::glm)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${rada_web_include}
                                          INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${rada_web_include})
endforeach()
set_property(TARGET fmt::fmt PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
set(RADA_FAST_FLOAT_INCLUDE_DIR ${rada_web_include})
if(RADA_BUILD_HOST)
  if(NOT EXISTS /usr/include/CLI/CLI.hpp)
    message(FATAL_ERROR "The WebAssembly host needs CLI11 in /usr/include/CLI: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/CLI ${rada_web_include}/CLI SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${rada_web_include}
                                                INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${rada_web_include})
endif()

# Its libc++ has coroutines as the Coroutines TS only, which clang 14 marks as going away.
add_compile_options(-fcoroutines-ts -Wno-deprecated-experimental-coroutine)
# C++ exceptions: bad scene data is reported by exceptions, as on the desktop. WebAssembly's own
# exception handling (node 17 and later, every current browser): emscripten's JavaScript kind
# calls through JavaScript around every call that may throw, and makes rada.wasm a sixth larger.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1 -sEXIT_RUNTIME=1)
