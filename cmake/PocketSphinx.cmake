# Speech to text with PocketSphinx and its US English model. Debian's pocketsphinx.pc names an
# include folder that does not exist, so the headers are looked up directly (sphinxbase sits under
# the multiarch include folder) and the libraries linked by name. Only the recogniser's own source
# sees these headers, and only the speech module's engine links the libraries.
find_path(POCKETSPHINX_INCLUDE_DIR pocketsphinx.h PATH_SUFFIXES pocketsphinx REQUIRED)
find_path(SPHINXBASE_INCLUDE_DIR sphinxbase/err.h PATHS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE} REQUIRED)
find_library(POCKETSPHINX_LIBRARY pocketsphinx REQUIRED)
find_library(SPHINXBASE_LIBRARY sphinxbase REQUIRED)
pkg_get_variable(POCKETSPHINX_MODEL_DIR pocketsphinx modeldir)
if(NOT POCKETSPHINX_MODEL_DIR)
    set(POCKETSPHINX_MODEL_DIR /usr/share/pocketsphinx/model)
endif()

set_source_files_properties(${CMAKE_SOURCE_DIR}/src/Services/Voice/PocketSphinxRecognizer.cpp
    TARGET_DIRECTORY brimwell_pocketsphinx_engine
    PROPERTIES
        INCLUDE_DIRECTORIES "${POCKETSPHINX_INCLUDE_DIR};${SPHINXBASE_INCLUDE_DIR}"
        COMPILE_DEFINITIONS "BRIMWELL_SPEECH_MODEL_DIR=\"${POCKETSPHINX_MODEL_DIR}/en-us\"")
target_link_libraries(brimwell_pocketsphinx_engine PUBLIC ${POCKETSPHINX_LIBRARY} ${SPHINXBASE_LIBRARY})
