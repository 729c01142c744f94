# Windows test programs run under Wine, in a private Wine prefix inside the build folder (made
# by the first program that runs), and GoogleTest is built from Debian's sources, which name
# its targets GTest::gtest and GTest::gmock as its package does.
set(VELMOR_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;--without-display;${VELMOR_WINE_PREFIX}")
# The tests are listed when ctest starts, so that the build itself never runs Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

set(VELMOR_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest's sources (Debian's googletest package)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${VELMOR_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
