# Text recognition of pictures: Tesseract 5 (English LSTM model) over Leptonica, in the engine the
# text-recognition module is made of (src/CMakeLists.txt), never in the program itself.
pkg_check_modules(BRIMWELL_TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
target_link_libraries(brimwell_tesseract_engine PUBLIC PkgConfig::BRIMWELL_TESSERACT)
# Tesseract runs parts of its work in OpenMP threads; the engine keeps them to its own thread.
find_package(OpenMP REQUIRED COMPONENTS CXX)
target_link_libraries(brimwell_tesseract_engine PUBLIC OpenMP::OpenMP_CXX)

# Draws words into a PNG for the end-to-end picture-paste scenario.
if(BRIMWELL_BUILD_TESTS)
    add_executable(brimwell-render-words ${CMAKE_SOURCE_DIR}/tests/e2e/tools/render_words.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/support/TextPicture.cpp)
    target_include_directories(brimwell-render-words PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    target_link_libraries(brimwell-render-words PRIVATE Qt6::Gui)
    set_target_properties(brimwell-render-words PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
