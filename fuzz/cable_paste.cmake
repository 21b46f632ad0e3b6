# Rows pasted from a spreadsheet into the cable flags list.
tw_add_fuzzer(fuzz_cable_paste SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cable_paste.cpp LIBS tw_layout)
