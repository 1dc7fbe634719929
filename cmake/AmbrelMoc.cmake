# moc behind a wrapper that leaves the compiler's own include folders off its path (see
# MocWithoutSystemHeaders.sh.in): it then takes a third of the CPU, and writes the same code.
set(skipped)
foreach(folder ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    if(skipped)
        string(APPEND skipped " | ")
    endif()
    string(APPEND skipped "'-I${folder}'")
endforeach()
if(NOT skipped)
    set(skipped "''")
endif()
set(AMBREL_MOC_SKIPPED_INCLUDES ${skipped})
file(READ ${CMAKE_CURRENT_LIST_DIR}/MocWithoutSystemHeaders.sh.in moc_wrapper)
string(CONFIGURE "${moc_wrapper}" moc_wrapper @ONLY)
set(AMBREL_MOC ${CMAKE_BINARY_DIR}/moc-without-system-headers)
file(GENERATE OUTPUT ${AMBREL_MOC} CONTENT "${moc_wrapper}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)

# ambrel_use_moc_wrapper(FOLDER): every target under FOLDER that runs AUTOMOC runs the wrapper.
# Called once at the end of the top-level list, when every target is made.
function(ambrel_use_moc_wrapper folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${AMBREL_MOC})
        endif()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(child ${children})
        ambrel_use_moc_wrapper(${child})
    endforeach()
endfunction()
