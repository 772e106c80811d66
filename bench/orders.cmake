# Orders and customers: the job display of a titled job with 500 positions and a customer's job list
# of 100 jobs on a big data folder, against the same work on the demo firm's folder.
orbantis_bench(orders_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/orders_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bigfolder.cpp LIBS orders customers store demo)
