q5_fuzz_target(NAME link_receive SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_link_receive.cpp LIBS q5link)
