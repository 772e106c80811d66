# Invoicing: printing and booking the final invoice of a job with 500 positions on a big data folder,
# against the same work on the demo firm's folder.
orbantis_bench(invoicing_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/invoicing_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bigfolder.cpp LIBS invoicing_core store demo)
