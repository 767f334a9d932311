q5_fuzz_target(NAME link_address SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_link_address.cpp LIBS q5link)
