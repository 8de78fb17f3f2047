# Shared build rules. Each subsystem folder globs its own sources, so adding a
# file never means editing another folder's build file.

# A window file: one that draws or wires windows. Its name says so (`*_window`,
# `*_widget`, `*_dialog`, a window's part `*_window_<part>`, the wiring `*_join`),
# or it lives in a folder of window helpers (`windows/`, `boxes/`). Every other
# file is a model file and never includes a QtWidgets header.
set(CORVANTIS_WINDOW_FILES
    "(^|/)(windows|boxes)/|_(window|widget|dialog)(_[a-z0-9]+)*\\.cpp$|_join\\.cpp$")

# corvantis_library(<name> [MODEL|WINDOWS] GLOBS <patterns...> [EXCLUDE <regex>]
#                   [LINKS <targets...>])
# A static library from the files the globs find (paths relative to the folder),
# or an interface library while the folder has none yet. MODEL keeps only model
# files, WINDOWS only window files.
function(corvantis_library name)
    cmake_parse_arguments(A "MODEL;WINDOWS" "EXCLUDE" "GLOBS;LINKS" ${ARGN})
    set(patterns)
    foreach(g IN LISTS A_GLOBS)
        list(APPEND patterns "${CMAKE_CURRENT_SOURCE_DIR}/${g}")
    endforeach()
    file(GLOB srcs CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" ${patterns})
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    if(A_MODEL)
        list(FILTER srcs EXCLUDE REGEX "${CORVANTIS_WINDOW_FILES}")
    elseif(A_WINDOWS)
        list(FILTER srcs INCLUDE REGEX "${CORVANTIS_WINDOW_FILES}")
    endif()
    if(A_EXCLUDE)
        list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
    endif()
    list(TRANSFORM srcs PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${A_LINKS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${A_LINKS})
    endif()
endfunction()

# What every test runs with: no screen, and the program's own folders in the build's.
set(corvantis_test_environment "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/runtime")

# corvantis_tests(<name> GLOBS <patterns...> [LABEL unit|gui|conformance]
#                 [LINKS <targets...>] [TIMEOUT <seconds>] [GUI [PLATFORM <qpa>]] [SERIAL])
# One GoogleTest program; each test case becomes its own CTest test.
# GUI programs get a QApplication from tests/gui_main.cpp, on the offscreen platform
# unless PLATFORM names another. SERIAL runs each case alone.
function(corvantis_tests name)
    cmake_parse_arguments(A "GUI;SERIAL" "LABEL;TIMEOUT;PLATFORM" "GLOBS;LINKS" ${ARGN})
    set(patterns)
    foreach(g IN LISTS A_GLOBS)
        list(APPEND patterns "${CMAKE_CURRENT_SOURCE_DIR}/${g}")
    endforeach()
    file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
    if(NOT srcs)
        return()
    endif()
    if(NOT A_LABEL)
        set(A_LABEL unit)
    endif()
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 120)
    endif()
    add_executable(${name} ${srcs})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
        CORVANTIS_TESTDATA="${CORVANTIS_TESTDATA}"
        CORVANTIS_SHARED="${CORVANTIS_SHARED}"
        CORVANTIS_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
    if(A_GUI)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui_main.cpp)
        if(A_PLATFORM)
            target_compile_definitions(${name} PRIVATE CORVANTIS_TEST_PLATFORM="${A_PLATFORM}")
        endif()
        target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gmock Qt6::Widgets Qt6::Test)
    else()
        target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gmock GTest::gtest_main)
    endif()
    # A test whose limits are times on a real server runs alone: a machine busy with
    # the other tests would stretch its timers.
    set(serial FALSE)
    if(A_SERIAL)
        set(serial TRUE)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "-${corvantis_number_reuse_tests}"
        PROPERTIES
            LABELS ${A_LABEL}
            TIMEOUT ${A_TIMEOUT}
            RUN_SERIAL ${serial}
            ENVIRONMENT "${corvantis_test_environment}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "${corvantis_number_reuse_tests}"
        PROPERTIES
            LABELS ${A_LABEL}
            TIMEOUT ${A_TIMEOUT}
            RUN_SERIAL TRUE
            ENVIRONMENT "${corvantis_test_environment}")
endfunction()

# corvantis_tests_on_file_system(<program> <file system>)
# One CTest test running the whole GUI program with its temporary folders on a fresh
# image of that file system (a name tests/support/fs_image.h knows), which only root can
# mount: elsewhere every case skips saying why, and so does the test.
function(corvantis_tests_on_file_system program file_system)
    set(name ${program}_on_${file_system})
    add_test(NAME ${name} COMMAND ${program})
    set_tests_properties(${name} PROPERTIES
        LABELS gui
        TIMEOUT 300
        ENVIRONMENT "${corvantis_test_environment};CORVANTIS_TEST_FILE_SYSTEM=${file_system}"
        SKIP_REGULAR_EXPRESSION "no image to run the tests on: ")
endfunction()

# The tests that make a removed file's inode number come back run alone: a test beside
# them making files at that moment takes the number first, and the row could only skip.
set(corvantis_number_reuse_tests
    "FileIdentity.AnEntryMadeAgain*:ReadWritten.OnlyTheFileTheCommandWroteIsRead:SafeFile.AWindowsSaveFollowsNoLinkOfAnotherUser*:SettingsStore.ANewFileWithTheOldFilesNumber*:WindowFile.KnowsARemovedFile*:EveryEditor.ASaveFollowsNoLinkOfAnotherUserMadeAgain*:RemovedFile.*:SystemReport.AFileWithTheSettingsFilesFormerNumber*")
