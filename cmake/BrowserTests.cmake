# The phone page's browser tests (web/tests/*.test.mjs), one CTest test a file, run with node's
# test runner against headless chromium. They run one at a time (each starts its own chromium).
# scripts/run-browser-test skips a test (exit 77, "Skipped" in CTest) when what it needs is not
# there: node, web/node_modules, chromium, or for a test of the page, the built site
# (build-web/site/, make web-demo).
find_program(RADA_NODE_PROGRAM node)
if(RADA_NODE_PROGRAM)
  file(GLOB rada_browser_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/tests/*.test.mjs)
  foreach(file ${rada_browser_tests})
    get_filename_component(name ${file} NAME_WE)
    # The canvas backend's test needs no site and is registered with its own setup (web.draw).
    if(name STREQUAL "draw")
      continue()
    endif()
    add_test(NAME browser.${name} COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/run-browser-test ${file})
    set_tests_properties(browser.${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 RESOURCE_LOCK chromium
                         ENVIRONMENT "RADA_NODE=${RADA_NODE_PROGRAM};RADA_BINARY=$<TARGET_FILE:rada>")
  endforeach()
endif()
