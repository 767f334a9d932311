# The codec is compiled into the target itself (see the source), so only its link-layer headers
# and Qt Core are needed here.
q5_fuzz_target(NAME setup_file SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_setup_file.cpp LIBS q5link)
