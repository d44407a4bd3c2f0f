# Lists the tests of a program built on the runner harness and writes the CTest script
# that adds one test per listed test. Run as a script after a build (-Dprogram=
# -Dsettings= -Doutput=), or included by ctest for discovery when tests start.

# Included into projects of any policy settings, and run as a script with none.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

# A bracket argument holding `text` as it is, whatever brackets and '=' it holds.
function(_runner_bracket out text)
  set(equals "=")
  while(TRUE)
    string(FIND "${text}" "]${equals}]" at)
    if(at EQUAL -1)
      break()
    endif()
    string(APPEND equals "=")
  endwhile()
  set(${out} "[${equals}[${text}]${equals}]" PARENT_SCOPE)
endfunction()

# Fails the step, naming the program, after everything it printed as it printed it.
function(_runner_listing_failed program why stdout stderr)
  message(NOTICE "${stdout}${stderr}")
  message(FATAL_ERROR "runner_discover_tests: ${why}\n  program: ${program}")
endfunction()

# Reads the listing `program` prints with `args` into <prefix>_count and <prefix>_<n>
# (names in listing order) in the caller's scope. Each line but the summary is
# "<name>: test" or "<name>: benchmark", so a name holding a line break cannot be read
# back; the summary's counts catch one that forms lines of the right shape.
function(_runner_read_listing prefix program working_directory timeout)
  execute_process(COMMAND "${program}" ${ARGN}
                  WORKING_DIRECTORY "${working_directory}"
                  TIMEOUT ${timeout}
                  RESULT_VARIABLE result
                  OUTPUT_VARIABLE stdout
                  ERROR_VARIABLE stderr)
  if(NOT result STREQUAL "0")
    list(JOIN ARGN " " shown_args)
    _runner_listing_failed("${program}" "${shown_args} failed: ${result}" "${stdout}" "${stderr}")
  endif()
  set(count 0)
  set(tests 0)
  set(benchmarks 0)
  set(summary "")
  set(blank FALSE)
  set(rest "${stdout}")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
      _runner_listing_failed("${program}" "the listing does not end with a line break" "${stdout}" "${stderr}")
    endif()
    string(SUBSTRING "${rest}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" ${end} -1 rest)
    if(NOT summary STREQUAL "")
      _runner_listing_failed("${program}" "a line after the summary: ${line}" "${stdout}" "${stderr}")
    elseif(line STREQUAL "" AND count GREATER 0 AND NOT blank)
      # Entries end with a blank line, before the summary.
      set(blank TRUE)
    elseif(line MATCHES "^([0-9]+) tests?, ([0-9]+) benchmarks?$" AND (blank OR count EQUAL 0))
      set(summary "${line}")
      if(NOT CMAKE_MATCH_1 EQUAL tests OR NOT CMAKE_MATCH_2 EQUAL benchmarks)
        _runner_listing_failed("${program}" "the listing counts ${line}, but holds ${tests} \
tests and ${benchmarks} benchmarks: a test name holding a line break cannot be discovered"
          "${stdout}" "${stderr}")
      endif()
    elseif(blank)
      _runner_listing_failed("${program}" "the blank line is not followed by the summary" "${stdout}" "${stderr}")
    elseif(line MATCHES ": (test|benchmark)$")
      # The name is the line without ": test" or ": benchmark"; counted as tests or benchmarks.
      set(kind "${CMAKE_MATCH_1}")
      string(LENGTH "${line}" length)
      string(LENGTH ": ${kind}" suffix)
      math(EXPR length "${length} - ${suffix}")
      string(SUBSTRING "${line}" 0 ${length} name)
      set(${prefix}_${count} "${name}" PARENT_SCOPE)
      math(EXPR count "${count} + 1")
      math(EXPR ${kind}s "${${kind}s} + 1")
    else()
      _runner_listing_failed("${program}" "cannot read the listing line \"${line}\": a line \
names one test or benchmark, so a test name holding a line break cannot be discovered"
        "${stdout}" "${stderr}")
    endif()
  endwhile()
  if(summary STREQUAL "")
    _runner_listing_failed("${program}" "the listing has no summary line" "${stdout}" "${stderr}")
  endif()
  set(${prefix}_count ${count} PARENT_SCOPE)
endfunction()

# Lists `program`'s tests as `settings` (a file of runner_discover_tests's arguments)
# says and writes the CTest script that adds them to `output`.
function(_runner_discover program settings output)
  include("${settings}")
  _runner_read_listing(all "${program}" "${WORKING_DIRECTORY}" "${DISCOVERY_TIMEOUT}" --list)
  _runner_read_listing(ignored "${program}" "${WORKING_DIRECTORY}" "${DISCOVERY_TIMEOUT}" --ignored --list)

  _runner_bracket(program_arg "${program}")
  set(command_args "")
  foreach(arg IN LISTS EXTRA_ARGS)
    _runner_bracket(arg "${arg}")
    string(APPEND command_args " ${arg}")
  endforeach()
  _runner_bracket(directory_arg "${WORKING_DIRECTORY}")
  set(properties " WORKING_DIRECTORY ${directory_arg}")
  if(NOT LABELS STREQUAL "")
    _runner_bracket(labels_arg "${LABELS}")
    string(APPEND properties " LABELS ${labels_arg}")
  endif()
  foreach(item IN LISTS PROPERTIES)
    _runner_bracket(item "${item}")
    string(APPEND properties " ${item}")
  endforeach()

  # Both listings are in registry order, so the ignored tests come up in turn.
  set(script "")
  set(next_ignored 0)
  set(index 0)
  while(index LESS all_count)
    set(name "${all_${index}}")
    _runner_bracket(name_arg "${name}")
    _runner_bracket(test_arg "${TEST_PREFIX}${name}${TEST_SUFFIX}")
    string(APPEND script "add_test(${test_arg} ${program_arg}${command_args} --exact -- ${name_arg})\n"
                         "set_tests_properties(${test_arg} PROPERTIES${properties}")
    if(next_ignored LESS ignored_count AND "${ignored_${next_ignored}}" STREQUAL name)
      string(APPEND script " DISABLED TRUE")
      math(EXPR next_ignored "${next_ignored} + 1")
    endif()
    string(APPEND script ")\n")
    math(EXPR index "${index} + 1")
  endwhile()
  if(NOT next_ignored EQUAL ignored_count)
    _runner_listing_failed("${program}" "--ignored --list names a test that --list does not" "" "")
  endif()
  # Written whole or not at all, so a failed listing leaves no half script behind.
  file(WRITE "${output}.new" "${script}")
  file(RENAME "${output}.new" "${output}")
endfunction()

# For ctest: lists again when the program or the arguments changed since the last
# listing, then adds the tests.
function(_runner_discover_if_stale program settings output not_built)
  if(NOT EXISTS "${program}")
    add_test("${not_built}" "${not_built}")
    return()
  endif()
  if("${program}" IS_NEWER_THAN "${output}" OR "${settings}" IS_NEWER_THAN "${output}")
    _runner_discover("${program}" "${settings}" "${output}")
  endif()
  include("${output}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  _runner_discover("${program}" "${settings}" "${output}")
endif()

cmake_policy(POP)
