# Backup: the whole big data folder (1,000,000 materials) backed up, checked and restored against
# `zip -1`, `tar` and `unzip` of the same files.
orbantis_bench(backup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup_bench.cpp LIBS backup_core materials_core store)
