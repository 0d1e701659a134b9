# The thumbnail benchmark; bench/run.sh installs the tools it compares with, builds it and runs it.
add_executable(thumbbench ${CMAKE_CURRENT_LIST_DIR}/thumbbench.cpp)
target_link_libraries(thumbbench PRIVATE imaging Qt6::Gui)
target_compile_definitions(thumbbench PRIVATE PHOTOS_DIR="${PROJECT_SOURCE_DIR}/bench/photos")
add_executable(memrun ${CMAKE_CURRENT_LIST_DIR}/memrun.c)
add_dependencies(thumbbench memrun)

# The whole export run of the window, as a user starts it, timed over the same photos.
add_executable(exportbench ${CMAKE_CURRENT_LIST_DIR}/exportbench.cpp)
target_link_libraries(exportbench PRIVATE windows files Qt6::Widgets)
target_compile_definitions(exportbench PRIVATE PHOTOS_DIR="${PROJECT_SOURCE_DIR}/bench/photos")
