# A release is the top entry of debian/changelog, which also gives the
# project its version. Its date becomes the time of everything CPack packs,
# SOURCE_DATE_EPOCH, unless one is given: the same commit then packs into the
# same bytes, whenever and wherever it is packed.

set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
file(STRINGS ${changelog} newest_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT newest_trailer MATCHES
        ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "the top entry of debian/changelog has no date of the form 'Thu, 24 Dec 2026 00:00:00 +0000'")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
math(EXPR seconds_of_day "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
# Days since 1970-01-01 of a date after it, counted in years that begin in
# March, so that a leap day ends its year.
set(months_from_march Mar Apr May Jun Jul Aug Sep Oct Nov Dec Jan Feb)
list(FIND months_from_march ${CMAKE_MATCH_2} month)
if(month LESS 0)
    message(FATAL_ERROR "the top entry of debian/changelog names no month: ${CMAKE_MATCH_2}")
elseif(month GREATER_EQUAL 10)
    math(EXPR year "${year} - 1")
endif()
math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
    + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
math(EXPR CPACK_STACK_ARRAY_RELEASE_TIME "${days} * 86400 + ${seconds_of_day} - ${offset}")

# Read by every CPack run of this build, the archive tests' among them.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-project-config.cmake)
