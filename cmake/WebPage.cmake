# The phone page's C++ side (src/web): the browser's device services and the page's game loop,
# a library in both builds (the native one runs its tests), and in the WebAssembly build the
# page module rada-page.js + rada-page.wasm (an ES module for the browser) with the page's
# files beside it in page/, where `rada web` finds them.
rada_library(rada_web web NO_INSTALL EXCLUDE "/Bindings\\.cpp$")
target_link_libraries(rada_web PUBLIC rada_host rada_loader rada_draw rada_game rada_platform)
if(NOT EMSCRIPTEN)
  target_link_libraries(rada_web PUBLIC rada_render)
  return()
endif()

set(rada_page_dir ${CMAKE_BINARY_DIR}/page)
add_executable(rada-page src/web/Bindings.cpp)
target_link_libraries(rada-page PRIVATE rada_web)
# The node programs' link options (the real file system, exit with main) are not the page's:
# it runs in a browser, on a memory file system the page fills, and lives on after main. Its
# exceptions are WebAssembly's, as every object is compiled (cmake/Web.cmake).
set_property(TARGET rada-page PROPERTY LINK_OPTIONS
             -fwasm-exceptions --bind -sALLOW_MEMORY_GROWTH=1 -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createRadaPage
             -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=['FS']" -sINCOMING_MODULE_JS_API=['locateFile','print','printErr'])
set_target_properties(rada-page PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${rada_page_dir})

# The page's own files, copied beside the module whenever they change.
file(GLOB_RECURSE rada_page_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/index.html
     ${PROJECT_SOURCE_DIR}/web/src/*.js ${PROJECT_SOURCE_DIR}/web/src/*.css)
set(rada_page_copies "")
foreach(src ${rada_page_sources})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/web ${src})
  add_custom_command(OUTPUT ${rada_page_dir}/${rel} COMMAND ${CMAKE_COMMAND} -E copy ${src} ${rada_page_dir}/${rel}
                     DEPENDS ${src} VERBATIM)
  list(APPEND rada_page_copies ${rada_page_dir}/${rel})
endforeach()
# The picture detector's OpenCV (npm, scripts/install-deps) and its thresholds, beside the page.
set(rada_page_opencv ${PROJECT_SOURCE_DIR}/web/node_modules/@techstark/opencv-js/dist/opencv.js)
if(NOT EXISTS ${rada_page_opencv})
  message(FATAL_ERROR "The page's picture detector needs ${rada_page_opencv}: run scripts/install-deps")
endif()
foreach(src ${rada_page_opencv} ${PROJECT_SOURCE_DIR}/src/detect/detector.json)
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${rada_page_dir}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${src} ${rada_page_dir}/${name}
                     DEPENDS ${src} VERBATIM)
  list(APPEND rada_page_copies ${rada_page_dir}/${name})
endforeach()
add_custom_target(rada-page-files ALL DEPENDS ${rada_page_copies})
add_dependencies(rada-page rada-page-files)
install(DIRECTORY ${rada_page_dir}/ DESTINATION ${RADA_INSTALL_DATADIR}/page)
