# Evaluations: the register list of a year (200,000 entries), the order list over five years of
# 100,000 jobs and the period post-calculation of 10,000 jobs with 1,000,000 report lines, each
# against one plain scan of the tables it reads.
orbantis_bench(evaluations_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/evaluations_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bigfolder.cpp
               LIBS evaluations_core store Qt6::Gui)
