# The thumbnail benchmark; bench/run.sh installs the tools it compares with, builds it and runs it.
add_executable(thumbbench ${CMAKE_CURRENT_LIST_DIR}/thumbbench.cpp)
target_link_libraries(thumbbench PRIVATE imaging Qt6::Gui)
target_compile_definitions(thumbbench PRIVATE PHOTOS_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures/photos")
add_executable(memrun ${CMAKE_CURRENT_LIST_DIR}/memrun.c)
add_dependencies(thumbbench memrun)
