# CHANGELOG.md is the one record of releases: it gives the date of the
# version in project() and the Debian changelog the package carries.

get_filename_component(CHANGELOG_FILE ${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG.md ABSOLUTE)

# A released version's heading: "## [1.0.0] - 2026-12-15".
set(CHANGELOG_HEADING "\n## \\[([0-9A-Za-z.+~-]+)\\] - ([0-9]+-[0-9]+-[0-9]+)\n")

# changelog_release_date(VERSION OUT): the ISO date of VERSION's entry; a
# version without one stops the configuration, so a release cannot be cut
# without its notes.
function(changelog_release_date version out)
    file(READ ${CHANGELOG_FILE} text)
    string(REPLACE "." "\\." pattern "${version}")
    if(NOT text MATCHES "\n## \\[${pattern}\\] - ([0-9]+-[0-9]+-[0-9]+)\n")
        message(FATAL_ERROR "CHANGELOG.md has no entry \"## [${version}] - YYYY-MM-DD\"")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# The date Debian's changelog trailer wants: "Tue, 15 Dec 2026 00:00:00 +0000".
function(changelog_rfc2822_date iso out)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${iso}")
    set(year ${CMAKE_MATCH_1})
    set(day ${CMAKE_MATCH_3})
    math(EXPR month "${CMAKE_MATCH_2} - 1")
    # Sakamoto's method; it counts January and February in the year before.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    list(GET offsets ${month} offset)
    set(y ${year})
    if(month LESS 2)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday)
    list(GET months ${month} month)
    set(${out} "${weekday}, ${day} ${month} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# changelog_write_debian(PACKAGE MAINTAINER OUTPUT): every released entry in
# Debian's changelog format, newest first. Bullets become "*" items and
# "### Added" groups "Added:" lines; the Unreleased section is left out.
function(changelog_write_debian package maintainer output)
    file(READ ${CHANGELOG_FILE} text)
    string(REGEX MATCHALL "${CHANGELOG_HEADING}" headings "${text}")
    set(debian "")
    foreach(heading IN LISTS headings)
        string(REGEX MATCH "${CHANGELOG_HEADING}" _ "${heading}")
        set(version ${CMAKE_MATCH_1})
        changelog_rfc2822_date(${CMAKE_MATCH_2} date)

        string(FIND "${text}" "${heading}" start)
        string(LENGTH "${heading}" length)
        math(EXPR start "${start} + ${length}")
        string(SUBSTRING "${text}" ${start} -1 body)
        string(FIND "${body}" "\n## " end)
        string(SUBSTRING "${body}" 0 ${end} body)
        string(STRIP "${body}" body)
        set(body "\n${body}")
        string(REPLACE "\n  " "\n    " body "${body}")
        string(REPLACE "\n- " "\n  * " body "${body}")
        string(REGEX REPLACE "\n### ([^\n]+)" "\n  \\1:" body "${body}")

        string(APPEND debian "${package} (${version}) unstable; urgency=medium\n${body}\n\n"
            " -- ${maintainer}  ${date}\n\n")
    endforeach()
    string(STRIP "${debian}" debian)
    file(CONFIGURE OUTPUT ${output} CONTENT "@debian@\n" @ONLY)
endfunction()
