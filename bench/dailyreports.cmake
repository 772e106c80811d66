# Daily reports: the entry window's list of a day and the report printout of a job with 5,000 report
# lines on a big data folder with 1,000,000 report lines of other jobs, against the same job alone.
orbantis_bench(dailyreports_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dailyreports_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bigfolder.cpp
               LIBS dailyreports store demo)
