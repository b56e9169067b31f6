# Unit tests of the per-program cache of member names.
add_executable(member_cache_tests ${CMAKE_CURRENT_LIST_DIR}/member_cache_test.cpp)
target_link_libraries(member_cache_tests PRIVATE vellum GTest::gtest GTest::gtest_main)
gtest_discover_tests(member_cache_tests)
