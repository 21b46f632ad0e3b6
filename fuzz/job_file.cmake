# The job file reader, with every run's check; needs no display.
tw_add_fuzzer(fuzz_job_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_file.cpp
  LIBS tw_jobs)
