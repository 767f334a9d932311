q5_fuzz_target(NAME macro_file SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_macro_file.cpp LIBS q5setups)
