# `cmake --install --strip` (and cpack, which strips) takes the debug information out of
# the installed archives too; CMake strips executables and shared libraries only. Run
# last, over whatever this installation put in place.
install(CODE "set(runner_strip [[${CMAKE_STRIP}]])")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    # The list names the files without DESTDIR, where cpack puts them.
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      set(file "$ENV{DESTDIR}${file}")
      if(file MATCHES "\\.a$")
        execute_process(COMMAND "${runner_strip}" --strip-debug --enable-deterministic-archives "${file}"
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
          message(FATAL_ERROR "${runner_strip} --strip-debug ${file} failed: ${status}")
        endif()
      endif()
    endforeach()
  endif()
]])
