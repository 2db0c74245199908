# Fails when PROGRAM names another library before one of Qt's or the C and
# C++ libraries: the dynamic linker would look into it for nearly every
# symbol it binds at start. The sanitizers' libraries go where they must.
execute_process(COMMAND readelf --dynamic --wide ${PROGRAM}
    OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "readelf cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
set(other "")
foreach(entry IN LISTS needed)
    string(REGEX REPLACE "^Shared library: \\[(.*)\\]$" "\\1" library "${entry}")
    if(library MATCHES "^lib(asan|ubsan)\\.")
        continue()
    elseif(library MATCHES "^lib(Qt6[A-Za-z]+|stdc\\+\\+|gcc_s|c)\\.so")
        if(other)
            # Unwrapped, as an error's text is not, for the planted test to match.
            message(NOTICE "${library} comes after ${other} in ${PROGRAM}")
            message(FATAL_ERROR "the libraries are out of order")
        endif()
    elseif(NOT other)
        set(other ${library})
    endif()
endforeach()
if(NOT needed)
    message(FATAL_ERROR "${PROGRAM} names no library")
endif()
