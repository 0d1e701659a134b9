# The thumbnail benchmark; bench/run.sh installs the tools it compares with, builds it and runs it.
add_executable(thumbbench ${CMAKE_CURRENT_LIST_DIR}/thumbbench.cpp)
find_package(JPEG REQUIRED)
target_link_libraries(thumbbench PRIVATE imagingreaders decoding core JPEG::JPEG Qt6::Gui)
add_dependencies(thumbbench quavrel-decoder)
# libvips (Debian's libvips-dev, which bench/run.sh installs) for the in-process peer; without it that row is left out.
pkg_check_modules(VIPS QUIET IMPORTED_TARGET vips)
if(VIPS_FOUND)
    target_link_libraries(thumbbench PRIVATE PkgConfig::VIPS)
    # glib names a member "signals", which Qt otherwise takes for its keyword.
    target_compile_definitions(thumbbench PRIVATE HAVE_VIPS QT_NO_KEYWORDS)
endif()
target_compile_definitions(thumbbench PRIVATE PHOTOS_DIR="${PROJECT_SOURCE_DIR}/bench/photos")
add_executable(memrun ${CMAKE_CURRENT_LIST_DIR}/memrun.c)
add_dependencies(thumbbench memrun)

# The whole export run of the window, as a user starts it, timed over the same photos.
add_executable(exportbench ${CMAKE_CURRENT_LIST_DIR}/exportbench.cpp)
target_link_libraries(exportbench PRIVATE windows files decoding imagingreaders core Qt6::Widgets)
target_compile_definitions(exportbench PRIVATE PHOTOS_DIR="${PROJECT_SOURCE_DIR}/bench/photos")
# The long-lived floor of exportbench --scaling: libjpeg alone in a small program, one process per core.
add_executable(jpegfloor ${CMAKE_CURRENT_LIST_DIR}/jpegfloor.cpp)
target_link_libraries(jpegfloor PRIVATE JPEG::JPEG)
add_dependencies(exportbench jpegfloor quavrel-thumbnails)
# The folder listing of a folder of 30,000 files, and the start-up on it.
add_executable(listbench ${CMAKE_CURRENT_LIST_DIR}/listbench.cpp)
target_link_libraries(listbench PRIVATE windows files decoding imagingreaders core Qt6::Widgets)
# Icons against ImageMagick: icon files made from the photos, the engine and the command line over them.
add_executable(icobench ${CMAKE_CURRENT_LIST_DIR}/icobench.cpp)
target_link_libraries(icobench PRIVATE imagingreaders core Qt6::Gui)
target_compile_definitions(icobench PRIVATE PHOTOS_DIR="${PROJECT_SOURCE_DIR}/bench/photos")
add_dependencies(icobench quavrel-thumbnails)
