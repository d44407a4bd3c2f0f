include(CMakePackageConfigHelpers)

set(RUNNER_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/runner)

install(DIRECTORY include/runner DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(TARGETS runner_testing runner_main runner_gtest runner_gtest_main EXPORT runnerTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT runnerTargets NAMESPACE runner:: DESTINATION ${RUNNER_PACKAGE_DIR})

configure_package_config_file(cmake/runnerConfig.cmake.in ${PROJECT_BINARY_DIR}/runnerConfig.cmake
                              INSTALL_DESTINATION ${RUNNER_PACKAGE_DIR})
# 0.x: a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/runnerConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/runnerConfig.cmake ${PROJECT_BINARY_DIR}/runnerConfigVersion.cmake
              cmake/RunnerDiscoverTests.cmake cmake/runner_discovery.cmake
        DESTINATION ${RUNNER_PACKAGE_DIR})

# pkg-config files that find the prefix from their own place, so a prefix given only
# to `cmake --install --prefix` still works.
file(RELATIVE_PATH RUNNER_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
set(RUNNER_PC_LIBS "-lrunner")
if(RUNNER_HAS_LIBBACKTRACE)
  string(APPEND RUNNER_PC_LIBS " -lbacktrace")
endif()
foreach(pc runner runner_main)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
