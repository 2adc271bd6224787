# The release archive: the program with its README and licence. On Windows everything sits side by
# side in one folder of a ZIP file; elsewhere the usual prefix layout in a tarball.
if(WIN32)
  set(zep_program_dir .)
  set(zep_doc_dir .)
  set(CPACK_GENERATOR ZIP)
else()
  include(GNUInstallDirs)
  set(zep_program_dir ${CMAKE_INSTALL_BINDIR})
  set(zep_doc_dir ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR TGZ)
endif()

install(TARGETS main RUNTIME DESTINATION ${zep_program_dir})
install(FILES README.md LICENSE DESTINATION ${zep_doc_dir} OPTIONAL)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shifts text by Unicode code points, and a legacy binary form")
include(CPack)
