# The Debian package (`cpack -G DEB` in a build folder) of what `cmake --install` lays out under
# /usr: the programs stripped, their debugging symbols in a package of their own
# (orvendal-dbgsym), and the copyright file and changelog that Debian's policy asks for in
# /usr/share/doc/orvendal.

set(package_dir ${PROJECT_SOURCE_DIR}/packaging)

# The changelog's latest entry names the version the package is made with.
file(STRINGS ${package_dir}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^orvendal \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${changelog_head}\": its latest entry "
                      "must be for version ${PROJECT_VERSION}, the project's version")
endif()

set(changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9 -n -c ${package_dir}/changelog > ${changelog_gz}
  DEPENDS ${package_dir}/changelog
  VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${changelog_gz})
install(FILES ${package_dir}/copyright ${changelog_gz} DESTINATION share/doc/orvendal)

set(CPACK_PACKAGE_NAME orvendal)
set(CPACK_PACKAGE_VENDOR "Orvendal")
set(CPACK_PACKAGE_CONTACT "Orvendal developers <dev@orvendal.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "accounts (ledger) and invoicing (billing) for a small company")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${package_dir}/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries' packages are added to this by shlibdeps; the fonts PDFs are typeset in are read
# at run time, so no library names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# Printing to a printer goes through the printing system's lp command.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/orvendal_dbgsym.cmake)
include(CPack)
