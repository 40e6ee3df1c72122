# GoogleTest from Debian's sources, built with the cross compiler. Every folder under tests/
# becomes one test program, run under Wine through CTest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB test_support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(talvo_test_support STATIC ${test_support_sources} ${CMAKE_SOURCE_DIR}/tests/support/Empty.cpp)
target_link_libraries(talvo_test_support PUBLIC talvo_core GTest::gtest GTest::gmock)
target_precompile_headers(talvo_test_support PRIVATE ${TALVO_TEST_PRECOMPILED_HEADERS})

set(TALVO_TEST_ENVIRONMENT
    "TALVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "TALVO_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "TALVO_EXE=$<TARGET_FILE:TalvoUninstaller>"
    "WINEDEBUG=-all")

# Every entry runs in a Wine world of its own (prefix, display, wineserver, HOME), so CTest runs
# them side by side. The longest start first: cmake/TestCosts.txt holds each entry's seconds
# from a recorded run; an entry not listed yet counts as a long one.
set(TALVO_ISOLATED bash ${CMAKE_SOURCE_DIR}/scripts/run-isolated.sh)
# GoogleTest programs drive their own windows: run-isolated.sh keeps them away from a window manager.
set(TALVO_UNMANAGED ${CMAKE_COMMAND} -E env TALVO_UNMANAGED_WINDOWS=1)
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/TestCosts.txt test_cost_lines REGEX "^[A-Za-z0-9_]+ [0-9]+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/TestCosts.txt)
function(talvo_set_test_properties name)
    set(cost "")
    foreach(line IN LISTS test_cost_lines)
        if(line MATCHES "^${name} ([0-9]+)$")
            set(cost ${CMAKE_MATCH_1})
        endif()
    endforeach()
    if(cost STREQUAL "")
        message(WARNING "CTest entry ${name} has no seconds in cmake/TestCosts.txt; it is scheduled as a long one")
        set(cost 100)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TALVO_TEST_ENVIRONMENT}" TIMEOUT 900 COST ${cost})
endfunction()

file(GLOB test_folders LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/*)
foreach(folder IN LISTS test_folders)
    if(folder STREQUAL "support" OR NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${folder})
        continue()
    endif()
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(test_sources)
        set(test_target tests_${folder})
        add_executable(${test_target} ${test_sources} ${TALVO_RESOURCE_SCRIPT})
        target_link_libraries(${test_target} PRIVATE talvo_test_support GTest::gtest_main)
        add_dependencies(${test_target} TalvoUninstaller)
        target_precompile_headers(${test_target} REUSE_FROM talvo_test_support)
        # A suite may name cases that take minutes each (tests/<folder>/split-entries.txt: an
        # entry's name, its GoogleTest filter and an environment setting); they run as CTest
        # entries of their own, beside the rest of the suite.
        set(suite_filter "")
        set(split_file ${CMAKE_SOURCE_DIR}/tests/${folder}/split-entries.txt)
        set(split_lines "")
        if(EXISTS ${split_file})
            file(STRINGS ${split_file} split_lines REGEX "^[A-Za-z0-9_]+ [^ ]+ [A-Za-z0-9_]+=[^ ]*$")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${split_file})
        endif()
        foreach(line IN LISTS split_lines)
            string(REPLACE " " ";" fields "${line}")
            list(GET fields 0 split_name)
            list(GET fields 1 split_filter)
            list(GET fields 2 split_setting)
            add_test(NAME ${folder}_${split_name} COMMAND ${TALVO_UNMANAGED} ${TALVO_ISOLATED} ${folder}_${split_name}
                ${CMAKE_COMMAND} -E env ${split_setting}
                ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${test_target}> --gtest_color=no
                --gtest_filter=${split_filter})
            talvo_set_test_properties(${folder}_${split_name})
            list(FIND suite_filter "${split_filter}" known)
            if(known EQUAL -1)
                list(APPEND suite_filter "${split_filter}")
            endif()
        endforeach()
        set(suite_arguments --gtest_color=no)
        if(suite_filter)
            list(JOIN suite_filter ":" excluded)
            list(APPEND suite_arguments --gtest_filter=-${excluded})
        endif()
        add_test(NAME ${folder} COMMAND ${TALVO_UNMANAGED} ${TALVO_ISOLATED} ${folder}
            ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${test_target}> ${suite_arguments})
        talvo_set_test_properties(${folder})
    endif()
    # Tests that drive the built program from the Linux side (keys, screenshots, links, signing).
    # A suite's scripts may sit in its sub-folders too; the entry's name is the suite's and the
    # script's all the same.
    file(GLOB_RECURSE driver_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.sh)
    foreach(script IN LISTS driver_scripts)
        get_filename_component(script_name ${script} NAME_WE)
        add_test(NAME ${folder}_${script_name} COMMAND ${TALVO_ISOLATED} ${folder}_${script_name} bash ${script})
        talvo_set_test_properties(${folder}_${script_name})
    endforeach()
endforeach()

# Benchmarks print ratios; they are built here and run by scripts/benchmark.sh, never by CTest.
file(GLOB benchmark_folders LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/benchmarks ${CMAKE_SOURCE_DIR}/benchmarks/*)
foreach(folder IN LISTS benchmark_folders)
    file(GLOB_RECURSE benchmark_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/benchmarks/${folder}/*.cpp)
    # Baselines are programs of their own.
    list(FILTER benchmark_sources EXCLUDE REGEX "/bare_window/")
    if(benchmark_sources)
        add_executable(bench_${folder} ${benchmark_sources} ${TALVO_RESOURCE_SCRIPT})
        target_link_libraries(bench_${folder} PRIVATE talvo_test_support)
        target_precompile_headers(bench_${folder} REUSE_FROM talvo_test_support)
    endif()
endforeach()

# A plain window with a static text, what the first-window benchmark measures the program against.
add_executable(bench_bare_window WIN32 ${CMAKE_SOURCE_DIR}/benchmarks/dialogs/bare_window/BareWindow.cpp)
target_link_options(bench_bare_window PRIVATE -municode -mwindows -s)

# A windowless process that waits to be terminated, planted as the client's processes.
add_executable(talvo_dummy_client WIN32 ${CMAKE_SOURCE_DIR}/tests/support/dummy_client/DummyClient.cpp)
target_link_options(talvo_dummy_client PRIVATE -municode -mwindows -s)

# The program with a controller that crashes during the uninstall, for the last-chance handler.
add_executable(talvo_crash_probe WIN32 ${CMAKE_SOURCE_DIR}/tests/support/crash_probe/CrashProbe.cpp
    ${TALVO_RESOURCE_SCRIPT})
target_link_options(talvo_crash_probe PRIVATE -municode -mwindows)
target_link_libraries(talvo_crash_probe PRIVATE talvo_core)
