q5_fuzz_target(NAME firmware_answers SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_firmware_answers.cpp LIBS q5transfers)
