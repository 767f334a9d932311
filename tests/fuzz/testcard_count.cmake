q5_fuzz_target(NAME testcard_count SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_testcard_count.cpp LIBS q5setups)
