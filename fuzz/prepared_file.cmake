# The prepared-output file reader; needs no display (no QGuiApplication is created). Its
# time is shared between any bytes and recipes of files of several MB, which take seconds
# each under the sanitizers.
tw_add_fuzzer(fuzz_prepared_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/prepared_file.cpp
  LIBS tw_format
  SHARE 50)
tw_add_fuzzer(fuzz_prepared_file_large
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/prepared_file.cpp
  LIBS tw_format
  SHARE 50 INPUT_SECONDS 60)
target_compile_definitions(fuzz_prepared_file_large PRIVATE TW_FUZZ_RECIPES)
