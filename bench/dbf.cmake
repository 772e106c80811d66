orbantis_bench(dbf_bench SOURCES dbf_bench.cpp LIBS store dbf)
