# Positions: saving a position in a titled job and copying a job with its measurement lines, each on a
# job of 2,000 positions against the same on a job of 20 positions.
orbantis_bench(positions_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/positions_bench.cpp LIBS positions measure store)
