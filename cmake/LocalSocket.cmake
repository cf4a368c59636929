# A second launch reaches the running instance over a local socket (Qt Network).
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(brimwell_core PUBLIC Qt6::Network)
