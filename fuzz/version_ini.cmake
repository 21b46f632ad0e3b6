# The server's version file: INI reading and the setup file name check.
tw_add_fuzzer(fuzz_version_ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_ini.cpp LIBS tw_version)
