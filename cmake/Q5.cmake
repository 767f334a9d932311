# One static library per source folder; every .cpp/.h/.qrc in the folder belongs to it.
function(q5_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  set(_has_cpp FALSE)
  foreach(f IN LISTS _src)
    if(f MATCHES "\\.cpp$")
      set(_has_cpp TRUE)
    endif()
  endforeach()
  if(_has_cpp)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# A module the program loads with its first use (src/link/module_loader.h), such as printing: it
# is installed in the program's library folder, and `user` is built after it and told where to
# find it, as <prefix>_FROM_BINDIR (its installed place, relative to the program's folder) and
# <prefix>_BUILT (where it was built, for a program run from the build tree, Q5_BUILD_DIR).
function(q5_loaded_module user module prefix)
  include(GNUInstallDirs)
  install(TARGETS ${module} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/q5panel)
  get_target_property(_name ${module} OUTPUT_NAME)
  file(RELATIVE_PATH _from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_LIBDIR}/q5panel/lib${_name}.so)
  add_dependencies(${user} ${module})
  target_compile_definitions(${user} PRIVATE
    ${prefix}_FROM_BINDIR="${_from_bindir}"
    Q5_BUILD_DIR="${CMAKE_BINARY_DIR}"
    ${prefix}_BUILT="$<TARGET_FILE:${module}>")
endfunction()

# Every tst_*.cpp in the folder becomes one Qt Test executable and one CTest test, which runs with
# HOME, XDG folders and a settings store of its own (tests/support/test_folders.h).
#
# Tests that must not share the machine with other tests (say, one whose answer has to come from
# another process within a short wait) are named in the folder's optional serial.txt, one file
# name without extension per line (tst_name); blank lines and lines starting with # are ignored.
# CTest runs each of them alone (RUN_SERIAL), whatever -j says.
function(q5_tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/helper_*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  get_filename_component(_dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_serial_file ${CMAKE_CURRENT_SOURCE_DIR}/serial.txt)
  set(_serial "")
  if(EXISTS ${_serial_file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_serial_file})
    file(STRINGS ${_serial_file} _lines)
    foreach(l IN LISTS _lines)
      string(STRIP "${l}" l)
      if(l STREQUAL "" OR l MATCHES "^#")
        continue()
      endif()
      if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${l}.cpp)
        message(WARNING "${_serial_file}: no test ${l}.cpp in this folder")
      endif()
      list(APPEND _serial ${l})
    endforeach()
  endif()
  foreach(t IN LISTS _tests)
    get_filename_component(_name ${t} NAME_WE)
    set(_target ${_dir}_${_name})
    add_executable(${_target} ${t} ${_helpers})
    target_include_directories(${_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                               ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS} Qt6::Test q5testfolders)
    # A test's debugging information is its line tables (enough for a backtrace with files and
    # lines): the full information of every test program makes a quarter of the build's time.
    target_compile_options(${_target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
    target_compile_definitions(${_target} PRIVATE
      Q5_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
      Q5_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      Q5_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${_target} COMMAND ${_target})
    set_tests_properties(${_target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;Q5_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output"
      TIMEOUT 300)
    if(_name IN_LIST _serial)
      set_tests_properties(${_target} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()
