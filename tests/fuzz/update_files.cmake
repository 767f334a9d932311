q5_fuzz_target(NAME update_files SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_update_files.cpp LIBS q5transfers)
