# The release archive: the program with its README, its licence and every document the README links
# (CONTRIBUTING.md, docs/ with its images, and the benchmark's records of its runs), in the same places relative to the README, so that
# each link opens. On Windows everything sits in one folder of a ZIP file; elsewhere the usual
# prefix layout in a tarball or a Debian package (cmake/debian_package.cmake), where the program is
# installed as zep, with its manual pages and its bash completion.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  install(TARGETS main RUNTIME DESTINATION .)
  install(FILES README.md LICENSE CONTRIBUTING.md DESTINATION .)
  install(DIRECTORY docs/ DESTINATION ./docs)
  install(DIRECTORY bench/results/ DESTINATION ./bench/results)
else()
  include(GNUInstallDirs)
  set(CPACK_GENERATOR TGZ)
  include(${CMAKE_CURRENT_LIST_DIR}/install_zep.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_package.cmake)
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shifts text by Unicode code points, and a legacy binary form")
include(CPack)
