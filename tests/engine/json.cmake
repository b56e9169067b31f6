# Unit tests of the JSON values. The JSON classes stand on the runtime alone,
# so they are compiled in directly and the tests do not wait on the rest of
# the engine.
file(GLOB JSON_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/json*.cpp)
file(GLOB JSON_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/json_*test.cpp)
add_executable(json_tests ${JSON_TEST_SOURCES} ${JSON_SOURCES})
target_include_directories(json_tests PRIVATE ${CMAKE_SOURCE_DIR}/engine)
target_link_libraries(json_tests PRIVATE plinth GTest::gtest GTest::gtest_main)
gtest_discover_tests(json_tests)
