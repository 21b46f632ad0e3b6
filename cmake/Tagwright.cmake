# Shared helpers for the project's targets.

set(TW_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# tw_library(<name> DIR <folder> LIBS <...> [EXTRA <sources>])
# A static library of every source in <folder> (not recursive) and the EXTRA ones; new files
# are picked up without touching this list.
function(tw_library name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;EXTRA" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.ui)
  # Forms get an explicit uic rule each (rather than AUTOUIC's scanning, which misses forms
  # added to an existing build tree).
  list(FILTER _src EXCLUDE REGEX "\\.ui$")
  file(GLOB _forms CONFIGURE_DEPENDS ${ARG_DIR}/*.ui)
  set(_form_headers "")
  if(_forms)
    qt6_wrap_ui(_form_headers ${_forms})
  endif()
  add_library(${name} STATIC ${_src} ${_form_headers} ${ARG_EXTRA})
  target_include_directories(${name} PUBLIC ${ARG_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${TW_WARNINGS})
  set_target_properties(${name} PROPERTIES AUTOUIC OFF)
endfunction()

# tw_add_test(<name> SOURCES <...> LIBS <...> [LABELS <...>] [TIMEOUT <s>])
# One Qt Test program, run offscreen by CTest.
function(tw_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test tw_testsupport ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${TW_WARNINGS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    # Settings, caches and data of test runs stay in the build tree, away from the user's own,
    # each program's its own: tests run side by side, and one must not read what another wrote
    # (a printer remembered by one test was named by another's preview).
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TW_SOURCE_DIR=${PROJECT_SOURCE_DIR};TW_BINARY_DIR=${PROJECT_BINARY_DIR};XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-home/config/${name};XDG_CACHE_HOME=${PROJECT_BINARY_DIR}/test-home/cache/${name};XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-home/data/${name}"
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}")
endfunction()
