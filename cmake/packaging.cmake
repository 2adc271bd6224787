# The release archive: the program with its README, its licence and every document the README links
# (CONTRIBUTING.md, and docs/ with its images), in the same places relative to the README, so that
# each link opens. On Windows everything sits in one folder of a ZIP file; elsewhere the usual
# prefix layout in a tarball.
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
install(FILES README.md LICENSE CONTRIBUTING.md DESTINATION ${zep_doc_dir})
install(DIRECTORY docs/ DESTINATION ${zep_doc_dir}/docs)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shifts text by Unicode code points, and a legacy binary form")
include(CPack)
