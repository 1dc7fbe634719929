# cmake -DHELPER=<built helper> -DFOLDERS=<file listing build folders> -P this
# Puts a relative link named ambrel-extract to the helper into each listed folder.
file(STRINGS ${FOLDERS} folders)
foreach(folder ${folders})
    if(IS_DIRECTORY ${folder})
        file(RELATIVE_PATH target ${folder} ${HELPER})
        file(CREATE_LINK ${target} ${folder}/ambrel-extract SYMBOLIC)
    endif()
endforeach()
