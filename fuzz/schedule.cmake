# The schedule readers: CSV and TSV, and XLSX and ODS. Seeds come from files written by the
# tests' real writers, megabyte-sized ones too, made into the fuzzers' own corpus folders.
tw_add_fuzzer(fuzz_schedule_csv SOURCES ${CMAKE_CURRENT_LIST_DIR}/schedule_csv.cpp LIBS tw_schedule SHARE 50 INPUT_SECONDS 30)
tw_add_fuzzer(fuzz_schedule_spreadsheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/schedule_spreadsheet.cpp LIBS tw_schedule
  SHARE 50 INPUT_SECONDS 30)
find_program(TW_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/schedule-seeds.stamp
  COMMAND ${TW_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/schedule_seeds.py
          ${CMAKE_CURRENT_BINARY_DIR}/fuzz_schedule_csv-corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz_schedule_spreadsheet-corpus
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/schedule-seeds.stamp
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/schedule_seeds.py ${PROJECT_SOURCE_DIR}/tests/schedule/make_schedules.py
  COMMENT "Schedule fuzzer seeds")
add_custom_target(fuzz_schedule_seeds DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/schedule-seeds.stamp)
add_dependencies(fuzz_schedule_csv fuzz_schedule_seeds)
add_dependencies(fuzz_schedule_spreadsheet fuzz_schedule_seeds)
