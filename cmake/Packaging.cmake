# The Debian package: cpack -G DEB in a configured build tree, or
# scripts/package.sh, which also checks that the package installs.
# Library dependencies come from dpkg-shlibdeps; the ones below are loaded
# at run time and so are invisible to it.
set(LUMVUE_PACKAGE_MAINTAINER "Lumvue maintainers <lumvue@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

# Packaging installs the built program only: without this, cpack (and
# `make install`) would first build every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumvue)
set(CPACK_PACKAGE_VENDOR "${LUMVUE_ORGANIZATION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Follows growing text files, such as logs")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumvue shows the end of one or more growing text files, each in its own window,\n"
    "and appends what they gain as it arrives, the way tail -f does, with a line\n"
    "filter, bookmarks, search and an icon in the notification area.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUMVUE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SVG icons need Qt's SVG image plug-in; the Korean interface needs a
# font that covers Hangul, and Qt's Korean translations for Qt's own texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-nanum, qt6-translations-l10n")
include(CPack)
