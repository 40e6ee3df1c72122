# Checks that run after every link of the program.
function(talvo_check_executable target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
            -DEXECUTABLE=$<TARGET_FILE:${target}>
            -DOBJDUMP=${CMAKE_OBJDUMP}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckExecutable.cmake
        VERBATIM)
endfunction()
