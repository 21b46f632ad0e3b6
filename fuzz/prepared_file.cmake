# The prepared-output file reader; needs no display (no QGuiApplication is created).
tw_add_fuzzer(fuzz_prepared_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/prepared_file.cpp
  LIBS tw_report
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/prepared_file_corpus)
