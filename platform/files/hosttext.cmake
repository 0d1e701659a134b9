# The host's names as the program's text and back, on Qt Core alone: for the lists, the forms run time, the
# decoding pool and the picture engine (also in the engine's build for the fuzz targets, which includes this file).
add_library(hosttext STATIC ${CMAKE_CURRENT_LIST_DIR}/hosttext.h ${CMAKE_CURRENT_LIST_DIR}/hosttext.cpp)
target_include_directories(hosttext PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(hosttext PUBLIC Qt6::Core)
