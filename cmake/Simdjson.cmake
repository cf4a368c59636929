# simdjson reads "notes.json": the general Qt JSON parser needs over a second for a list of
# 100,000 notes, simdjson a fraction of that.
find_package(simdjson REQUIRED)
target_link_libraries(brimwell_core PRIVATE simdjson::simdjson)
