# `cpack -G DEB` in a configured build tree packages what `cmake --install` installs, as a
# Debian development package. Archives are installed without debug information
# (strip_archives.cmake), so a package made from a build with debug information stays
# small.
set(CPACK_PACKAGE_NAME librunner-dev)
set(CPACK_PACKAGE_VENDOR "runner maintainers")
set(CPACK_PACKAGE_CONTACT "runner maintainers <maintainers@runner.example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test harness library for C++ programs")
# The extended description, after the summary line; CPack indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tests registered with TEST() are run in parallel worker threads or isolated
processes, with time limits, seeded shuffle and sharding, and reported as
pretty or terse text, a JSON event stream or a JUnit XML document.
.
This package holds the headers, the static libraries, the CMake package with
runner_discover_tests for CTest, pkg-config files, the runner(1) manual page
and bash, zsh and fish completions for the command line of every test program
built on the library.")
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The archives were compiled by this compiler: a program links them with its runtime
# (and g++'s libbacktrace, which lives in that compiler's own directory).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(REGEX MATCH "^[0-9]+" gcc_major ${CMAKE_CXX_COMPILER_VERSION})
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "g++-${gcc_major}")
endif()
# Debian wants manual pages and the changelog compressed, and a copyright file; they are
# put in the staged tree just before it is packed.
string(TIMESTAMP RUNNER_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/changelog.in ${PROJECT_BINARY_DIR}/deb/changelog @ONLY)
set(CPACK_RUNNER_DEB_DOCS ${CMAKE_CURRENT_LIST_DIR}/deb/copyright ${PROJECT_BINARY_DIR}/deb/changelog)
set(CPACK_RUNNER_DEB_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(CPACK_RUNNER_DEB_MAN_DIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb/finish_tree.cmake)
include(CPack)
