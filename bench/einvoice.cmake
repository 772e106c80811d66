# E-invoices: the XRechnung file of a booked invoice of 2,000 lines against the PDF of the same invoice.
orbantis_bench(einvoice_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/einvoice_bench.cpp LIBS einvoice_core invoicing_core store)
