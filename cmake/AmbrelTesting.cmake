# Helpers that add a Qt Test executable or a fuzz target and register it with CTest.

set(AMBREL_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/scripts/lsan.supp)
set(AMBREL_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${AMBREL_LSAN_SUPPRESSIONS}:print_suppressions=0")

# ambrel_add_test(NAME source.cpp... [LIBS lib...])
# Builds a Qt Test executable NAME from the sources and registers it with CTest.
function(ambrel_add_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_compile_definitions(${name} PRIVATE
        AMBREL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
        AMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${AMBREL_TEST_ENVIRONMENT}")
endfunction()

# ambrel_add_fuzzer(NAME source.cpp CORPUS dir [LIBS lib...])
# The source defines LLVMFuzzerTestOneInput. In the normal build it is linked with a small
# replay main and registered with CTest to run every file of the saved corpus once; with
# AMBREL_LIBFUZZER it is linked with libFuzzer for long runs by hand.
function(ambrel_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(AMBREL_LIBFUZZER)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        # `cmake --build <dir> --target fuzz` builds every fuzz target.
        if(NOT TARGET fuzz)
            add_custom_target(fuzz)
        endif()
        add_dependencies(fuzz ${name})
    else()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
        add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${AMBREL_TEST_ENVIRONMENT}")
    endif()
endfunction()

# ambrel_add_module_tests(LIBS lib...)
# Registers every tests/*Test.cpp of the calling folder as a Qt Test executable, and every
# tests/fuzz/*Fuzz.cpp as a fuzz target whose corpus is tests/fuzz/corpus/<Name>Fuzz/.
# A test that needs more than the module library is added by hand below the call instead.
function(ambrel_add_module_tests)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCEPT" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    foreach(source ${tests})
        get_filename_component(name ${source} NAME_WE)
        if(NOT name IN_LIST ARG_EXCEPT)
            ambrel_add_test(${name} ${source} LIBS ${ARG_LIBS})
        endif()
    endforeach()
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*Fuzz.cpp)
    foreach(source ${fuzzers})
        get_filename_component(name ${source} NAME_WE)
        ambrel_add_fuzzer(${name} ${source}
            CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name} LIBS ${ARG_LIBS})
    endforeach()
endfunction()
