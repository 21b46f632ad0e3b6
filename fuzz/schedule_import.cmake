# A schedule's rows made into labels of every type, with any mapping.
tw_add_fuzzer(fuzz_schedule_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/schedule_import.cpp LIBS tw_import INPUT_SECONDS 30)
