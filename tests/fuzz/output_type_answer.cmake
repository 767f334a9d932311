q5_fuzz_target(NAME output_type_answer SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_output_type_answer.cpp LIBS q5pages)
