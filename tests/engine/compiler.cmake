# Unit tests of the compiler: source texts in, word lists and tables out.
file(GLOB COMPILER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/compiler_*test.cpp)
add_executable(compiler_tests ${COMPILER_TEST_SOURCES})
target_link_libraries(compiler_tests PRIVATE vellum GTest::gtest GTest::gtest_main)
gtest_discover_tests(compiler_tests)
