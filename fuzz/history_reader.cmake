# The reader of the embedded revision history (table stream format).
tw_add_fuzzer(fuzz_history_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_reader.cpp
          ${PROJECT_SOURCE_DIR}/src/version/TableStream.cpp
          ${PROJECT_SOURCE_DIR}/src/version/HistoryStream.cpp)
target_include_directories(fuzz_history_reader PRIVATE ${PROJECT_SOURCE_DIR}/src/version)
