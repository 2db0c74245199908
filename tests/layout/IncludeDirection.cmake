# cmake -DROOT=<tree> -P IncludeDirection.cmake
#
# Fails when an include in the tree runs against the layers' direction,
# shell -> reminders -> window -> store -> platform, with resources beside
# store (window and above draw with it; it builds on platform alone), or
# names a module's inner part from outside it, or when an inner part
# includes its own module's front door.
#
# A module is a top folder (store/), or, under platform/, one library's
# folder (platform/io/); its front door is the headers right in that folder,
# its inner parts the files in folders below. Each part of platform may use
# another. tests/, bench/ and tools/ stand above every layer; an inner part
# may be named only by its module, the module's own tests (tests/store/ for
# store/), the fuzz harnesses and the benchmarks, which reach into the
# store's parts on purpose. The product never includes them.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
    message(FATAL_ERROR "ROOT names the tree to check")
endif()

set(layer_platform 0)
set(layer_store 1)
set(layer_resources 1)
set(layer_window 2)
set(layer_reminders 3)
set(layer_shell 4)
set(layers platform store resources window reminders shell)
set(above tests bench tools)

# The module a path lies in (empty when none), and whether the path is one
# of its inner parts.
function(module_of path out_module out_inner)
    string(REPLACE "/" ";" parts "${path}")
    list(LENGTH parts depth)
    list(GET parts 0 top)
    set(module "")
    set(inner FALSE)
    if(top IN_LIST layers)
        if(top STREQUAL "platform" AND depth GREATER 2)
            list(GET parts 1 library)
            set(module "platform/${library}")
            if(depth GREATER 3)
                set(inner TRUE)
            endif()
        elseif(NOT top STREQUAL "platform")
            set(module "${top}")
            if(depth GREATER 2)
                set(inner TRUE)
            endif()
        endif()
    endif()
    set(${out_module} "${module}" PARENT_SCOPE)
    set(${out_inner} ${inner} PARENT_SCOPE)
endfunction()

function(layer_of module out)
    string(REGEX REPLACE "/.*" "" top "${module}")
    set(${out} ${layer_${top}} PARENT_SCOPE)
endfunction()

set(globs)
foreach(folder IN LISTS layers above)
    list(APPEND globs ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h.in)
endforeach()
file(GLOB_RECURSE files RELATIVE ${ROOT} ${globs})
# This check's own planted trees break every rule on purpose.
list(FILTER files EXCLUDE REGEX "^tests/layout/")

set(broken)
foreach(file IN LISTS files)
    module_of("${file}" from from_inner)
    string(REGEX REPLACE "/.*" "" from_top "${file}")
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" named "${line}")
        string(REGEX REPLACE "/.*" "" named_top "${named}")
        if(from AND named_top IN_LIST above)
            list(APPEND broken "${file}: includes ${named}, which only tests and tools may use")
            continue()
        endif()
        module_of("${named}" to to_inner)
        if(NOT to OR to STREQUAL from)
            if(to AND from_inner AND NOT to_inner)
                list(APPEND broken
                    "${file}: includes ${named}, its own module's front door, from an inner part")
            endif()
            continue()
        endif()
        if(from)
            layer_of("${from}" from_layer)
            layer_of("${to}" to_layer)
            if(NOT to_layer LESS from_layer AND NOT (from_top STREQUAL "platform" AND
                                                     named_top STREQUAL "platform"))
                list(APPEND broken "${file}: includes ${named}, against the layers' direction")
                continue()
            endif()
        endif()
        if(to_inner AND NOT file MATCHES "^(tests/${to}/|tests/fuzz/|bench/)")
            list(APPEND broken "${file}: includes ${named}, an inner part of ${to}")
        endif()
    endforeach()
endforeach()

# One line each, unwrapped, so a slip can be found by its words.
foreach(slip IN LISTS broken)
    message(NOTICE "${slip}")
endforeach()
list(LENGTH broken slips)
if(slips GREATER 0)
    message(FATAL_ERROR "${slips} includes break the layers")
endif()
list(LENGTH files checked)
message(STATUS "${checked} files, every include one way")
