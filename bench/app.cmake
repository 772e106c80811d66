# Start-up of the main window on a large data folder against the demo folder.
if(TARGET app)
    orbantis_bench(startup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp LIBS app demo)
endif()
