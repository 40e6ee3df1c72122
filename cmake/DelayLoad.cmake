# Every system DLL but kernel32 is delay-loaded: the program takes the current folder out of
# the DLL search path before any of them is needed. Each DLL has a .def file listing the
# functions we call; dlltool turns it into a delay-import library.
file(GLOB TALVO_DELAY_DEFS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/delayload/*.def)
set(TALVO_DELAY_LIBRARIES "")
foreach(def IN LISTS TALVO_DELAY_DEFS)
    get_filename_component(dll_name ${def} NAME_WE)
    set(delay_library ${CMAKE_BINARY_DIR}/delayload/lib${dll_name}_delay.a)
    add_custom_command(
        OUTPUT ${delay_library}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delayload
        COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll_name}.dll --output-delaylib ${delay_library}
        DEPENDS ${def}
        COMMENT "Delay-import library for ${dll_name}.dll")
    list(APPEND TALVO_DELAY_LIBRARIES ${delay_library})
endforeach()
add_custom_target(talvo_delay_libraries DEPENDS ${TALVO_DELAY_LIBRARIES})

add_library(talvo_system_libraries INTERFACE)
add_dependencies(talvo_system_libraries talvo_delay_libraries)
# gdiplus after its delay library: the C++ wrapper needs one data symbol from the import library,
# and the import table still names no gdiplus.dll. uuid is a static library of GUIDs.
target_link_libraries(talvo_system_libraries INTERFACE ${TALVO_DELAY_LIBRARIES} delayimp gdiplus uuid)
