# The programs find their extraction helper beside themselves (or under ../libexec/ambrel once
# installed), never at a path fixed at build time. So that tests, benchmarks, the probe and
# ambrel itself run from the build tree, every build folder that holds a program gets a link
# named ambrel-extract to the built helper, made each time the helper is linked (and the helper
# is linked again when that list of folders changes). The links are build-tree only:
# `cmake --install` installs the helper itself.

set(AMBREL_HELPER_LINK_FOLDERS ${CMAKE_BINARY_DIR}/ambrel-extract-link-folders.txt)

# Call where the helper target is made, after it.
function(ambrel_link_helper_after_build)
    add_custom_command(TARGET ambrel-extract POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DHELPER=$<TARGET_FILE:ambrel-extract>
            -DFOLDERS=${AMBREL_HELPER_LINK_FOLDERS}
            -P ${PROJECT_SOURCE_DIR}/cmake/LinkHelperBesidePrograms.cmake
        VERBATIM)
endfunction()

function(ambrel_collect_program_folders folder result)
    set(folders ${${result}})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            get_property(binary DIRECTORY ${folder} PROPERTY BINARY_DIR)
            list(APPEND folders ${binary})
            break()
        endif()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(child ${children})
        ambrel_collect_program_folders(${child} folders)
    endforeach()
    set(${result} ${folders} PARENT_SCOPE)
endfunction()

# Call once at the end of the top folder, when every folder of the project was added.
function(ambrel_list_helper_link_folders)
    if(NOT TARGET ambrel-extract)
        return()
    endif()
    get_target_property(helperFolder ambrel-extract BINARY_DIR)
    ambrel_collect_program_folders(${PROJECT_SOURCE_DIR} folders)
    list(REMOVE_DUPLICATES folders)
    list(REMOVE_ITEM folders ${helperFolder})
    list(JOIN folders "\n" text)
    file(GENERATE OUTPUT ${AMBREL_HELPER_LINK_FOLDERS} CONTENT "${text}\n")
    set_property(TARGET ambrel-extract APPEND PROPERTY LINK_DEPENDS ${AMBREL_HELPER_LINK_FOLDERS})
endfunction()
