target_link_libraries(support PUBLIC tinfo)
