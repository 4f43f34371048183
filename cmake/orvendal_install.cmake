# orvendal_install(program): installs a program in a folder of its own, so that it never meets
# another program of the same name: the program and its application files in
# <prefix>/lib/orvendal/<program>/ (where it finds its dictionary beside itself), its demo data in
# <prefix>/share/orvendal/<program>/demo/, the launcher orvendal-<program> in <prefix>/bin/, which
# runs it in the user's data folder, and the launcher's manual page orvendal-<program>(1),
# gzipped, in <prefix>/share/man/man1/.
# SETUP names the task line that builds the demo data from its readable sources in a fresh copy.
function(orvendal_install program)
  cmake_parse_arguments(PARSE_ARGV 1 install "" "SETUP" "")
  set(lib_dir lib/orvendal/${program})
  set(share_dir share/orvendal/${program})
  install(TARGETS ${program} RUNTIME DESTINATION ${lib_dir})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/app/ DESTINATION ${lib_dir})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/demo/ DESTINATION ${share_dir}/demo)

  string(TOUPPER "ORVENDAL_${program}_DATA" DATA_VARIABLE)
  set(PROGRAM ${program})
  set(LIB_DIR ${lib_dir})
  set(SHARE_DIR ${share_dir})
  set(SETUP "${install_SETUP}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/launcher.sh.in
                 ${CMAKE_CURRENT_BINARY_DIR}/orvendal-${program} @ONLY)
  install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/orvendal-${program} DESTINATION bin)

  set(page ${CMAKE_CURRENT_BINARY_DIR}/orvendal-${program}.1.gz)
  set(page_source ${PROJECT_SOURCE_DIR}/doc/orvendal-${program}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND gzip -9 -n -c ${page_source} > ${page}
    DEPENDS ${page_source}
    VERBATIM)
  add_custom_target(${program}-manual ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION share/man/man1)
endfunction()
