q5_fuzz_target(NAME testcard_header SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_testcard_header.cpp LIBS q5transfers)
q5_fuzz_target(NAME testcard_segments SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_testcard_segments.cpp LIBS q5transfers)
