# debian/changelog and debian/copyright are made from CHANGELOG.md and
# LICENSE, the one record of each, with the package's name and maintainer
# from debian/control.
#
#   cmake -P packaging/DebianFiles.cmake
#
# writes them anew; configuring the build stops while either differs from
# what it would write (debian_files_check), so they cannot fall behind.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)
get_filename_component(DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/../debian ABSOLUTE)
get_filename_component(LICENSE_FILE ${CMAKE_CURRENT_LIST_DIR}/../LICENSE ABSOLUTE)
set(COPYRIGHT_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/copyright.in)

# debian_control_field(NAME OUT): a field of debian/control's source stanza.
function(debian_control_field name out)
    file(READ ${DEBIAN_DIR}/control control)
    if(NOT control MATCHES "(^|\n)${name}: ([^\n]+)")
        message(FATAL_ERROR "debian/control has no ${name} field")
    endif()
    set(${out} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

# debian_write_copyright(OUTPUT): the machine-readable copyright file, which
# quotes LICENSE one space in, a "." for each empty line.
function(debian_write_copyright output)
    debian_control_field(Maintainer MAINTAINER)
    file(READ ${LICENSE_FILE} LICENSE_TEXT)
    string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n\n(.*)$" _ "${LICENSE_TEXT}")
    set(COPYRIGHT_HOLDERS ${CMAKE_MATCH_1})
    string(STRIP "${CMAKE_MATCH_2}" LICENSE_TEXT)
    string(REPLACE "\n" "\n " LICENSE_TEXT " ${LICENSE_TEXT}")
    string(REPLACE "\n \n" "\n .\n" LICENSE_TEXT "${LICENSE_TEXT}")
    configure_file(${COPYRIGHT_TEMPLATE} ${output} @ONLY)
endfunction()

# debian_write_files(FOLDER): the changelog and the copyright file in FOLDER.
function(debian_write_files folder)
    debian_control_field(Source package)
    debian_control_field(Maintainer maintainer)
    changelog_write_debian(${package} "${maintainer}" ${folder}/changelog)
    debian_write_copyright(${folder}/copyright)
endfunction()

# debian_files_check(VERSION): stops the configuration unless debian/ holds
# what debian_write_files makes, newest entry VERSION.
function(debian_files_check version)
    set(made ${CMAKE_CURRENT_BINARY_DIR}/debian)
    debian_write_files(${made})
    foreach(name changelog copyright)
        file(READ ${made}/${name} expected)
        file(READ ${DEBIAN_DIR}/${name} actual)
        if(NOT actual STREQUAL expected)
            message(FATAL_ERROR "debian/${name} is not what CHANGELOG.md, LICENSE and "
                "debian/control give; run: cmake -P packaging/DebianFiles.cmake")
        endif()
    endforeach()
    file(STRINGS ${made}/changelog newest LIMIT_COUNT 1)
    if(NOT newest MATCHES " \\(${version}\\) ")
        message(FATAL_ERROR "CHANGELOG.md's newest release is not ${version}: ${newest}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${CHANGELOG_FILE} ${LICENSE_FILE} ${COPYRIGHT_TEMPLATE}
        ${DEBIAN_DIR}/control ${DEBIAN_DIR}/changelog ${DEBIAN_DIR}/copyright)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    debian_write_files(${DEBIAN_DIR})
endif()
