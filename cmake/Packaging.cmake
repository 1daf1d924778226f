# The Debian package: `cpack -G DEB` in the build folder, or `make package` from the top.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemtra)
set(CPACK_PACKAGE_VENDOR "MIRO FEN")
set(CPACK_PACKAGE_CONTACT "MIRO FEN <support@mirofen.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer that follows growing text logs")
# Debian shows the lines as they stand: at most 80 characters each, with the leading blank.
set(CPACK_PACKAGE_DESCRIPTION
  "Vemtra shows a text log in a window and reloads it whenever its time stamp\n\
moves on, keeping the caret at the end, at the last non-blank line or on the\n\
same line number. It repeats the last line in a second view and lists the\n\
logs opened last.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.mirofen.example/")
# The libraries the program links are found by dpkg-shlibdeps; what it loads at run time (the
# X11 platform plugin) and the fonts its forms name are declared here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
