q5_fuzz_target(NAME answer_scan SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_answer_scan.cpp LIBS q5link)
