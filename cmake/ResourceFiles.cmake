# Picks the files that go into the resource script. Until an artefact has been drawn or
# written, a placeholder of the right kind stands in for it so the program still builds.
function(talvo_resource_file variable path placeholder)
    if(EXISTS ${CMAKE_SOURCE_DIR}/resources/${path})
        set(chosen ${CMAKE_SOURCE_DIR}/resources/${path})
    else()
        set(chosen ${CMAKE_SOURCE_DIR}/resources/placeholders/${placeholder})
    endif()
    set(${variable} ${chosen} PARENT_SCOPE)
endfunction()

talvo_resource_file(TALVO_ICON_FILE art/TalvoUninstaller.ico placeholder.ico)
talvo_resource_file(TALVO_LOCALIZATION_FILE localization.json localization.json)
talvo_resource_file(TALVO_PROGRESS_IMAGE_FILE art/progress.png placeholder.png)
talvo_resource_file(TALVO_FINISHED_IMAGE_FILE art/finished.png placeholder.png)

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/ResourceFiles.h CONTENT [[
#define TALVO_ICON_FILE "@TALVO_ICON_FILE@"
#define TALVO_LOCALIZATION_FILE "@TALVO_LOCALIZATION_FILE@"
#define TALVO_PROGRESS_IMAGE_FILE "@TALVO_PROGRESS_IMAGE_FILE@"
#define TALVO_FINISHED_IMAGE_FILE "@TALVO_FINISHED_IMAGE_FILE@"
]] @ONLY)

set(TALVO_RESOURCE_INPUTS ${TALVO_ICON_FILE} ${TALVO_LOCALIZATION_FILE} ${TALVO_PROGRESS_IMAGE_FILE}
    ${TALVO_FINISHED_IMAGE_FILE} ${CMAKE_SOURCE_DIR}/resources/TalvoUninstaller.manifest
    ${CMAKE_SOURCE_DIR}/resources/ResourceIds.h)
