# The desktop side of the browser build: where rummy-server finds it by
# default, and the test that plays it in chromium (skipped, exit 77, while
# build-web/play is not built: make web or scripts/web/build.sh).
set(RUMMY_WEB_PLAY "${CMAKE_SOURCE_DIR}/build-web/play" CACHE PATH "The browser build's folder that rummy-server serves under /play/")
target_compile_definitions(rummy-server PRIVATE RUMMY_SERVER_WEB="${RUMMY_WEB_PLAY}")
# Once per make test: the sanitizer build leaves it to the normal one.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Asan")
add_test(NAME BrowserPlay COMMAND ${CMAKE_SOURCE_DIR}/tests/web/browser-test.sh $<TARGET_FILE:rummy-server>
         ${RUMMY_WEB_PLAY} ${CMAKE_BINARY_DIR}/web-test)
set_tests_properties(BrowserPlay PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
