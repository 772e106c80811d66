# Materials: DATANORM import of a generated wholesaler file against reading and writing the same
# bytes, and the material searches on the imported table against grep.
orbantis_bench(materials_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/materials_bench.cpp LIBS materials store)
