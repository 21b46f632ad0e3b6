# The saved list of network printers, bytes as the settings file.
tw_add_fuzzer(fuzz_network_printers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/network_printers.cpp
  LIBS tw_print)
