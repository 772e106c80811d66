# Interim invoices: opening "Zwischen-Rechnung erstellen" and booking an interim invoice for a job
# of 2,000 positions on a copy of the big data folder, against a folder that holds only that job.
orbantis_bench(interim_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/interim_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bigfolder.cpp LIBS invoicing_core store)
