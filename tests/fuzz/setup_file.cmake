# The codec is compiled into the target itself (see the source), so only its link-layer headers
# and Qt Core are needed here. The setup files the setups tests read are seeds too.
file(GLOB _setup_fixtures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/data/setups/*.q5s)
q5_fuzz_target(NAME setup_file SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_setup_file.cpp LIBS q5link
               SEEDS ${_setup_fixtures})
