# Fails unless the copyright file of every package, debian/copyright under
# PROJECT_SOURCE_DIR, says what LICENSE says: its copyright line, then its
# text, each line indented and each blank line written as " .".

file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no copyright line followed by the licence's text")
endif()
set(copyright_holders "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" license_text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " license_text " ${license_text}")
file(READ ${PROJECT_SOURCE_DIR}/debian/copyright copyright_text)
string(FIND "${copyright_text}" "Copyright: ${copyright_holders}\nLicense: Expat\n${license_text}\n" licence_at)
if(licence_at EQUAL -1)
    message(FATAL_ERROR "debian/copyright does not give LICENSE's copyright line and text")
endif()
