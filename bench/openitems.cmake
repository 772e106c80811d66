# Open items: the page "O P" opening and a payment with 200,000 open items, and a customer's open
# items (1,000 among 200,000) in "Offene Rechnungen Kunde", against the same on the demo firm's folder.
orbantis_bench(openitems_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/openitems_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bigfolder.cpp LIBS openitems store demo)
