# The Debian package, made by `cpack -G DEB` (or `cmake --workflow --preset deb`): package zep,
# /usr/bin/zep, the version from project(), the dependencies that dpkg-shlibdeps finds.

set(ZEP_PACKAGE_MAINTAINER "The ZEP shift cipher authors <maintainers@users.noreply.c-seed-9b189195.example>"
    CACHE STRING "The Maintainer field of the Debian package: name <address>")

set(CPACK_DEBIAN_PACKAGE_NAME zep)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEP_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The first line of the Description is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ZEP 加密程序 (the ZEP shift cipher) disguises text by shifting it and restores
it by shifting it back. It moves every Unicode code point of a UTF-8 text up or
down by a given amount, and has a legacy form that moves every byte and writes
it as base-2 tokens.
The program reads and writes bytes exactly, takes its text from an argument, a
file or a pipe, and talks to its user in Simplified Chinese, on the command
line or in an interactive menu. Manual pages in English and Chinese and a bash
completion are included.")

# A package whose version has no Debian revision is native, and keeps its changelog as
# changelog.gz. Its date honours SOURCE_DATE_EPOCH, for a reproducible package.
string(TIMESTAMP zep_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
zep_install_compressed(${PROJECT_BINARY_DIR}/packaging/changelog ${zep_doc_dir})
