# Unit tests of the JSON values.
file(GLOB JSON_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/json_*test.cpp)
add_executable(json_tests ${JSON_TEST_SOURCES})
target_link_libraries(json_tests PRIVATE vellum GTest::gtest GTest::gtest_main)
gtest_discover_tests(json_tests)
