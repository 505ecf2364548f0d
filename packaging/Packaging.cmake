# Installing the game (bin/flightlines, share/flightlines/ with the assets, a menu entry and an icon)
# and packing that as a .deb. The executable finds share/flightlines beside its own folder.
include(GNUInstallDirs)

install(TARGETS flightlines RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/flightlines)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/flightlines.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/flightlines.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flightlines)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Flightlines developers <dev@flightlines.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Casual 3D puzzle game: draw a path for every plane to its finish line")
set(CPACK_PACKAGE_INSTALL_DIRECTORY flightlines)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Shared libraries are found by dpkg-shlibdeps; what is opened at run time by name is listed here:
# GL and EGL (loaded by libepoxy) and the DejaVu fonts the text renderer reads.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
include(CPack)
