# Unit tests of the JSON values.
add_executable(json_tests ${CMAKE_CURRENT_LIST_DIR}/json_test.cpp)
target_link_libraries(json_tests PRIVATE vellum GTest::gtest GTest::gtest_main)
gtest_discover_tests(json_tests)
