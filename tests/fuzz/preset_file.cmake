q5_fuzz_target(NAME preset_file SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_preset_file.cpp LIBS q5setups)
