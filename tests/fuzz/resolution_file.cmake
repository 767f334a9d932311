q5_fuzz_target(NAME resolution_file SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_resolution_file.cpp LIBS q5resolution)
