# Fails the build when the program imports anything but KERNEL32 and the C runtime, or when
# one of our source file names can be read in the image.
execute_process(COMMAND ${OBJDUMP} -p ${EXECUTABLE} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${EXECUTABLE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
foreach(entry IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${entry}")
    string(TOUPPER "${dll}" dll_upper)
    if(NOT dll_upper STREQUAL "KERNEL32.DLL" AND NOT dll_upper STREQUAL "MSVCRT.DLL")
        message(FATAL_ERROR "${EXECUTABLE} imports ${dll} at start; delay-load it (cmake/delayload)")
    endif()
endforeach()

file(STRINGS ${EXECUTABLE} image_strings)
file(GLOB_RECURSE our_sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/common/* ${SOURCE_DIR}/AsyncQueue/* ${SOURCE_DIR}/logging/* ${SOURCE_DIR}/FileUtils/*
    ${SOURCE_DIR}/localization/* ${SOURCE_DIR}/windowing/* ${SOURCE_DIR}/webinstaller/*
    ${SOURCE_DIR}/dialogs/* ${SOURCE_DIR}/uninstaller/*)
foreach(source IN LISTS our_sources)
    get_filename_component(name ${source} NAME)
    string(FIND "${image_strings}" "${name}" position)
    if(NOT position EQUAL -1)
        message(FATAL_ERROR "${EXECUTABLE} holds the plain source file name ${name}")
    endif()
endforeach()
