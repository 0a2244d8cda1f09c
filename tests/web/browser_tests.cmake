# The web page in headless Chromium, driven by Debian's Selenium, which only
# Debian's own python3 sees. The page's results are compared with those of
# the native program, built with the end-to-end harness that lists the
# golden rows, in a native tree of its own. Then the ZIP of the site.
find_program(DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(CHROMIUM_PROGRAM chromium NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(CHROMEDRIVER_PROGRAM chromedriver NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(NPM_PROGRAM npm NO_CMAKE_FIND_ROOT_PATH REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/../native_harness.cmake)

# axe-core, which measures the page's accessibility: the tests' one package
# from npm, installed as its lock file pins it, in a folder of the build's.
set(page_test_packages ${PROJECT_BINARY_DIR}/test-packages)
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/package.json ${page_test_packages}/package.json COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/package-lock.json ${page_test_packages}/package-lock.json
    COPYONLY)
add_test(NAME browser.test_packages
    COMMAND ${NPM_PROGRAM} ci --ignore-scripts --no-audit --no-fund --prefix ${page_test_packages})
set_tests_properties(browser.test_packages PROPERTIES FIXTURES_SETUP page_test_packages LABELS browser)

# Each method of the browser test is an entry of its own, browser.CLASS.METHOD,
# so that ctest runs them side by side and a failure names its case; each
# starts a server and a browser of its own, on the one page built.
set(browser_test ${CMAKE_CURRENT_LIST_DIR}/browser_test.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${browser_test})
file(STRINGS ${browser_test} browser_test_lines REGEX "^class [A-Za-z]+\\(|^    def test_")
foreach(line ${browser_test_lines})
    if(line MATCHES "^class ([A-Za-z]+)\\(")
        set(browser_test_class ${CMAKE_MATCH_1})
    elseif(line MATCHES "def (test_[a-z0-9_]+)\\(")
        set(method ${browser_test_class}.${CMAKE_MATCH_1})
        add_test(NAME browser.${method}
            COMMAND ${DEBIAN_PYTHON} ${browser_test} ${STACK_ARRAY_SITE_DIR} ${native_harness}
                ${native_dir}/stack-array ${CHROMIUM_PROGRAM} ${CHROMEDRIVER_PROGRAM}
                ${page_test_packages}/node_modules/axe-core/axe.min.js ${PROJECT_BINARY_DIR}/screenshots ${method})
        set_tests_properties(browser.${method} PROPERTIES LABELS browser FIXTURES_REQUIRED page_test_packages)
    endif()
endforeach()

add_test(NAME package.web_archive
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/archive_test.sh ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
        ${web_archive_name} ${CPACK_STACK_ARRAY_RELEASE_TIME})
set_tests_properties(package.web_archive PROPERTIES LABELS package)

# The page's own build tree works as CMake's do, with nothing more in the
# environment than where the tools are.
add_test(NAME build.page_tree_without_its_preset
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/page_build_test.sh ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR})
set_tests_properties(build.page_tree_without_its_preset PROPERTIES LABELS build)
