# The browser build (the wasm preset, under emcmake): the page's program and talven's headless
# mode for node, both over the host-neutral part of src/app. The system runs cooperatively under
# Asyncify: every wait yields to the host's event loop (emscripten_sleep).
set(TALVEN_WEB_LINK_OPTIONS -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH
                            -sTOTAL_STACK=1048576)

add_executable(talven-node src/app/web/main_headless.cpp)
target_link_libraries(talven-node PRIVATE talven_app_neutral)
target_link_options(talven-node PRIVATE ${TALVEN_WEB_LINK_OPTIONS} -sENVIRONMENT=node -sNODERAWFS
                    -sEXIT_RUNTIME -sWASM_ASYNC_COMPILATION=0)

# The page: its program (talven.js and talven.wasm) with the key table of the SDL front-end,
# whose SDL types are only names of USB HID usages here (emscripten's own SDL headers give
# them), and the page's files beside it. Drive C is a folder the browser keeps (IDBFS).
add_executable(talven-web src/app/web/main_page.cpp src/app/pc_keys.cpp)
target_link_libraries(talven-web PRIVATE talven_app_neutral)
set_target_properties(talven-web PROPERTIES OUTPUT_NAME talven RUNTIME_OUTPUT_DIRECTORY
                                            ${CMAKE_BINARY_DIR}/web)
target_link_options(
    talven-web PRIVATE ${TALVEN_WEB_LINK_OPTIONS} -Oz -sENVIRONMENT=web -sMODULARIZE
    -sEXPORT_NAME=createTalven -sINVOKE_RUN=0 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','IDBFS','UTF8ToString','HEAPU8','HEAPU32']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']")
foreach(_file index.html page.js page.css)
    configure_file(${CMAKE_SOURCE_DIR}/src/app/web/${_file} ${CMAKE_BINARY_DIR}/web/${_file} COPYONLY)
endforeach()

# The converter in the page: talven-convert's own main() and code, without PNG (no libpng here)
# and without --out-dir's processes. The page starts one instance for each file, as --out-dir
# starts one process; its machine's clock is virtual, so it needs no Asyncify.
set(_convert_sources convert convert_arguments convert_formats convert_sniff convert_tiff_strips
                     convert_workbench host_picture picture_fit print_file_sink tiff_fax_file)
list(TRANSFORM _convert_sources REPLACE "(.+)" "${CMAKE_SOURCE_DIR}/src/app/\\1.cpp")
add_executable(talven-convert-web src/app/web/main_convert_page.cpp src/app/web/png_file_absent.cpp
                                  ${_convert_sources})
target_link_libraries(talven-convert-web PRIVATE talven_app_neutral)
set_target_properties(talven-convert-web PROPERTIES OUTPUT_NAME talven-convert
                                                    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web)
target_link_options(
    talven-convert-web PRIVATE -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sMODULARIZE
    -sEXPORT_NAME=createConverter -sEXIT_RUNTIME "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']")

# The system's unit tests (tests/ from core to shell) under node: the same GoogleTest programs
# over the wasm build of the layers, GoogleTest itself compiled from Debian's sources.
option(TALVEN_WASM_TESTS "Build the system tests for node" OFF)
if(TALVEN_WASM_TESTS)
    set(_gtest /usr/src/googletest)
    add_library(wasm_gtest STATIC ${_gtest}/googletest/src/gtest-all.cc
                                  ${_gtest}/googlemock/src/gmock-all.cc)
    target_include_directories(
        wasm_gtest SYSTEM PUBLIC ${_gtest}/googletest/include ${_gtest}/googlemock/include
        PRIVATE ${_gtest}/googletest ${_gtest}/googlemock)
    set(_test_sources)
    foreach(_dir core codecs display ui draw alter output files shell)
        file(GLOB_RECURSE _dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${_dir}/*_test.cpp)
        list(APPEND _test_sources ${_dir_sources})
    endforeach()
    add_executable(system-tests-node ${_test_sources} tests/support/test_main.cpp
                                     tests/support/test_system.cpp)
    target_include_directories(system-tests-node PRIVATE tests)
    # The tests are held to the native compilers' warnings; clang's extra ones are not errors here.
    set_source_files_properties(${_test_sources} PROPERTIES COMPILE_OPTIONS -Wno-error)
    target_link_libraries(system-tests-node PRIVATE talven_system wasm_gtest)
    target_compile_definitions(system-tests-node PRIVATE
                               TALVEN_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                               TALVEN_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_link_options(system-tests-node PRIVATE -sALLOW_MEMORY_GROWTH -sENVIRONMENT=node
                        -sNODERAWFS -sEXIT_RUNTIME -sWASM_ASYNC_COMPILATION=0 -sTOTAL_STACK=4194304)
endif()
