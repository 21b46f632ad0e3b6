# The reader of what a P-touch printer sends back.
tw_add_fuzzer(fuzz_ptouch_status
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ptouch_status.cpp
  LIBS tw_print)
