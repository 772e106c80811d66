# Report engine: layout and PDF output of a long document against plain QPainter drawing.
orbantis_bench(report_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp LIBS report text)
