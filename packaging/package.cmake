# The Debian package of the display (./dev package): the program with its
# assets compiled in, the kiosk unit, the documents and an example of the
# deployment settings. The settings file itself is made by the maintainer
# scripts, never shipped, so an upgrade can never overwrite a filled-in one.
include(GNUInstallDirs)

install(TARGETS guest-screen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/guest-screen.service DESTINATION lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/config/example.json DESTINATION ${CMAKE_INSTALL_DATADIR}/guest-screen RENAME settings.example.json)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/guest-screen)
install(FILES ${CMAKE_SOURCE_DIR}/assets/fonts/OFL.txt ${CMAKE_SOURCE_DIR}/assets/fonts/PTSansNarrow-LICENSE.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/guest-screen/fonts)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME guest-screen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Guest Screen developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Customer-facing display for a restaurant POS terminal")
set(CPACK_PACKAGE_DESCRIPTION "Shows the guest the order the cashier composes, loyalty details, promotions and the payment prompt, full screen in a kiosk session.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the shared libraries do not tell: the QML modules the views import,
# the picture formats, and adduser for the service user.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtqml-models, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qt6-image-formats-plugins")
# The kiosk unit runs the display under cage on Wayland; the program alone
# also runs on any other screen.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cage, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/prerm ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
