# runner_discover_tests(<target>
#                       [EXTRA_ARGS <arg>...]
#                       [WORKING_DIRECTORY <dir>]
#                       [TEST_PREFIX <prefix>] [TEST_SUFFIX <suffix>]
#                       [LABELS <label>...]
#                       [PROPERTIES <name> <value>...]
#                       [DISCOVERY_TIMEOUT <seconds>]
#                       [DISCOVERY_MODE POST_BUILD|PRE_TEST])
#
# Adds one CTest test per test of the program <target> builds, named
# <prefix><test name><suffix>, that runs it alone: <program> <args> --exact -- <test name>.
# The tests are read from the program's --list (and --ignored --list for the ignored
# ones, which become disabled CTest tests), after each build of <target> (POST_BUILD, the
# default; RUNNER_DISCOVERY_MODE changes the default) or when ctest starts and finds the
# program newer than the last listing (PRE_TEST). A program that fails to list, lists
# nothing CTest could run alone, or takes longer than DISCOVERY_TIMEOUT seconds (5 by
# default) fails that step with its output. WORKING_DIRECTORY (default: the current
# binary directory) is where the listing and the tests run; LABELS and PROPERTIES go to
# every test, and EXTRA_ARGS to every test's command line.

# Included into projects of any policy settings, and run as a script with none.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

set_property(GLOBAL PROPERTY RUNNER_DISCOVERY_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/runner_discovery.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/runner_discovery.cmake")

function(runner_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "WORKING_DIRECTORY;TEST_PREFIX;TEST_SUFFIX;DISCOVERY_TIMEOUT;DISCOVERY_MODE"
    "EXTRA_ARGS;LABELS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "runner_discover_tests: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "runner_discover_tests: no target named ${target}")
  endif()
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    # One listing per build tree: a multi-config tree would need one per configuration.
    message(FATAL_ERROR "runner_discover_tests: ${CMAKE_GENERATOR} builds several configurations "
                        "in one tree; use a single-configuration generator")
  endif()
  if(NOT arg_DISCOVERY_MODE)
    set(arg_DISCOVERY_MODE ${RUNNER_DISCOVERY_MODE})
  endif()
  if(NOT arg_DISCOVERY_MODE)
    set(arg_DISCOVERY_MODE POST_BUILD)
  endif()
  if(NOT arg_DISCOVERY_MODE MATCHES "^(POST_BUILD|PRE_TEST)$")
    message(FATAL_ERROR "runner_discover_tests: DISCOVERY_MODE is ${arg_DISCOVERY_MODE}, "
                        "should be POST_BUILD or PRE_TEST")
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 5)
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()

  get_property(script GLOBAL PROPERTY RUNNER_DISCOVERY_SCRIPT)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_runner")
  set(settings_file "${base}_settings.cmake")
  set(program_file "${base}_program.cmake")
  set(tests_file "${base}_tests.cmake")
  set(include_file "${base}_include.cmake")

  # Written as the caller's values, list encoding included; rewritten only on a change,
  # so a new configure alone does not list again.
  set(settings "")
  foreach(name IN ITEMS EXTRA_ARGS WORKING_DIRECTORY TEST_PREFIX TEST_SUFFIX LABELS PROPERTIES
                        DISCOVERY_TIMEOUT)
    _runner_bracket(value "${arg_${name}}")
    string(APPEND settings "set(${name} ${value})\n")
  endforeach()
  file(WRITE "${settings_file}.new" "${settings}")
  file(COPY_FILE "${settings_file}.new" "${settings_file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${settings_file}.new")
  file(GENERATE OUTPUT "${program_file}" CONTENT "set(program [==[$<TARGET_FILE:${target}>]==])\n")

  _runner_bracket(script_arg "${script}")
  _runner_bracket(settings_arg "${settings_file}")
  _runner_bracket(program_arg "${program_file}")
  _runner_bracket(tests_arg "${tests_file}")
  _runner_bracket(not_built_arg "${target}_NOT_BUILT")
  if(arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    add_custom_command(OUTPUT "${tests_file}"
      COMMAND "${CMAKE_COMMAND}" "-Dprogram=$<TARGET_FILE:${target}>" "-Dsettings=${settings_file}"
              "-Doutput=${tests_file}" -P "${script}"
      DEPENDS ${target} "${script}" "${settings_file}"
      COMMENT "Listing the tests of ${target}"
      VERBATIM)
    add_custom_target(${target}_runner_tests ALL DEPENDS "${tests_file}")
    file(WRITE "${include_file}"
      "if(EXISTS ${tests_arg})\n"
      "  include(${tests_arg})\n"
      "else()\n"
      "  # Not built yet: a test that fails, rather than none at all.\n"
      "  add_test(${not_built_arg} ${not_built_arg})\n"
      "endif()\n")
  else()
    file(WRITE "${include_file}"
      "include(${script_arg})\n"
      "include(${program_arg})\n"
      "_runner_discover_if_stale(\"\${program}\" ${settings_arg} ${tests_arg} ${not_built_arg})\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

cmake_policy(POP)
