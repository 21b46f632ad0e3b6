# The --device address parser (usb, usb:SERIAL, tcp:HOST[:PORT]).
tw_add_fuzzer(fuzz_device_address
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_address.cpp
  LIBS tw_print)
