# Unit tests of the processor's frame: running, stopping and calling in.
add_executable(eval_tests ${CMAKE_CURRENT_LIST_DIR}/eval_frame_test.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/embedding_test.cpp)
target_link_libraries(eval_tests PRIVATE vellum GTest::gtest GTest::gtest_main)
gtest_discover_tests(eval_tests)
