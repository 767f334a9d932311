q5_fuzz_target(NAME scaler_answer SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_scaler_answer.cpp LIBS q5link)
