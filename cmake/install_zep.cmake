# The program installed under a name of its own, zep, with its manual pages (English and zh_CN,
# section 1), its bash completion and its documents under <datadir>/doc/zep. The build tree keeps
# the executable main.

# The documents go where the package's name says; a CMAKE_INSTALL_DOCDIR given at configuration wins.
get_property(zep_doc_dir CACHE CMAKE_INSTALL_DOCDIR PROPERTY VALUE)
if(NOT zep_doc_dir)
  set(zep_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/zep)
endif()

install(PROGRAMS $<TARGET_FILE:main> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME zep)
# install(TARGETS) would strip main on `cmake --install --strip` and in CPack; a renamed copy is
# stripped here in the same way.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zep\"
                    RESULT_VARIABLE zep_strip_status)
    if(zep_strip_status)
      message(FATAL_ERROR \"strip failed on zep: \${zep_strip_status}\")
    endif()
  endif()")

# Manual pages and the changelog are installed gzipped, as Debian keeps them: at the highest level
# and without the name and time stamp of the source (-n), so that every build gives the same bytes.
find_program(ZEP_GZIP gzip)
function(zep_install_compressed source destination)
  get_filename_component(name ${source} NAME)
  if(ZEP_GZIP)
    execute_process(COMMAND ${ZEP_GZIP} -9 -n -c ${source} OUTPUT_FILE ${source}.gz RESULT_VARIABLE status)
    if(status)
      message(FATAL_ERROR "gzip failed on ${source}: ${status}")
    endif()
    install(FILES ${source}.gz DESTINATION ${destination})
  else()
    install(FILES ${source} DESTINATION ${destination})
  endif()
endfunction()

# The pages carry the version from project(); configure_file reconfigures when a page changes.
foreach(zep_man_lang IN ITEMS . zh_CN)
  configure_file(man/${zep_man_lang}/zep.1.in ${PROJECT_BINARY_DIR}/man/${zep_man_lang}/zep.1 @ONLY)
  zep_install_compressed(${PROJECT_BINARY_DIR}/man/${zep_man_lang}/zep.1
                         ${CMAKE_INSTALL_MANDIR}/${zep_man_lang}/man1)
endforeach()

# Where bash-completion looks for a command's completion on first use.
install(FILES completion/zep.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME zep)

install(FILES README.md LICENSE CONTRIBUTING.md packaging/copyright DESTINATION ${zep_doc_dir})
install(DIRECTORY docs/ DESTINATION ${zep_doc_dir}/docs)
install(DIRECTORY bench/results/ DESTINATION ${zep_doc_dir}/bench/results)
