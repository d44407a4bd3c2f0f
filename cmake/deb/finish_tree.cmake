# Run by cpack on the staged tree before it is packed: compresses the manual pages as
# Debian wants, and adds the copyright file and the compressed changelog.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB pages ${root}/${CPACK_RUNNER_DEB_MAN_DIR}/man*/*.[0-9])
set(doc_dir ${root}/${CPACK_RUNNER_DEB_DOC_DIR})
# file(COPY), since file(INSTALL) would put DESTDIR, which cpack sets, in front once more.
file(COPY ${CPACK_RUNNER_DEB_DOCS} DESTINATION ${doc_dir} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(file IN LISTS pages ITEMS ${doc_dir}/changelog)
  # -n: no name or time stamp inside, so the same tree packs to the same bytes.
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
endforeach()
