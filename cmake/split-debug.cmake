# quorcopy_split_debug(TARGET): in the delivery tree, moves the executable's debug sections and
# symbols into NAME.dbg beside it and leaves a debug link to that file in the executable (a debugger
# finds the symbols there). Elsewhere it does nothing: the test build keeps its symbols.
function(quorcopy_split_debug target)
    if(NOT QUORCOPY_DELIVERY)
        return()
    endif()
    if(NOT CMAKE_OBJCOPY)
        message(FATAL_ERROR "the delivery tree needs objcopy to split off the debug sections")
    endif()
    # The link names the .dbg file without its folder; objcopy runs in the executable's folder.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_BASE_NAME:${target}>.dbg
        COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_BASE_NAME:${target}>.dbg
                $<TARGET_FILE_NAME:${target}>
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        COMMENT "Moving the debug sections of $<TARGET_FILE_NAME:${target}> into $<TARGET_FILE_BASE_NAME:${target}>.dbg"
        VERBATIM)
endfunction()
