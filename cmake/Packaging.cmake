# The Debian package. In a built tree, `cpack -G DEB` (scripts/package does
# it in one command) packs what `cmake --install` installs, under /usr, into
# orvanel_VERSION_ARCH.deb. dpkg-shlibdeps finds the libraries the binaries
# need; Depends adds what Qt loads at run time that no binary names.

set(ORVANEL_PACKAGE_MAINTAINER "The Orvanel project <orvanel@localhost>"
    CACHE STRING "The Maintainer line of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanel)
set(CPACK_PACKAGE_VENDOR "The Orvanel project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ORVANEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORVANEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "small learning chat program
Orvanel answers a typed sentence with the surest of four theories (a random
generator, two fuzzy matchers over the rated history and an
association-rule matcher) and shows how sure it is. The user rates the
answer, may give a better one, and adds the exchange to the history; on
Think, Orvanel mines the history for rules with variables that answer new
sentences with their own words.
.
The package holds the desktop program with its menu entry, the command-line
companion orvanel-cli, their manual pages and a set of starter lessons.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 platform plugin, which Qt loads when the window opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The window's designed font falls back to DejaVu Sans Condensed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra")

include(CPack)
