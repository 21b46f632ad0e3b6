# Installation where the freedesktop conventions expect it (program, menu entry, icons) and
# the Debian package made from that installation by CPack.

include(GNUInstallDirs)

set(TW_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(TW_ICON_SIZES 16 32 48 64 128 256)

if(UNIX AND NOT APPLE)
  install(FILES ${TW_DATA_DIR}/tagwright.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${TW_DATA_DIR}/icons/tagwright.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size ${TW_ICON_SIZES})
    install(FILES ${TW_DATA_DIR}/icons/tagwright-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tagwright.png)
  endforeach()
endif()

set(TW_PACKAGE_MAINTAINER "Tagwright developers <packages@tagwright.example>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tagwright)
set(CPACK_PACKAGE_VENDOR Tagwright)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Identification labels for telecom installations")
# One paragraph, wrapped as Debian's long descriptions are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tagwright makes one-line labels on 9 mm and 12 mm Brother tape, each exactly as"
  "long as its text; fibre drawer, patch tail and IFC labels; shelf labels of"
  "network nodes; wrap-around cable flags; and A4 sheets of strip labels for Krone"
  "and Quante distribution blocks. It prints tape runs through CUPS and exports PDF"
  "and PNG.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TW_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends come from the libraries the program links (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The update check verifies the server against the system's trust store; everything else
# works without it, hence a recommendation (installed by apt by default).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)

# The version is the one built into the program (tools/version.cmake writes it on every build,
# the revision being the commit count), read when cpack runs rather than when cmake configures.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackVersion.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "\
file(STRINGS \"${PROJECT_BINARY_DIR}/generated/VersionData.key\" _tw_key LIMIT_COUNT 1)
if(NOT _tw_key MATCHES \"^([0-9]+\\\\.[0-9]+\\\\.[0-9]+\\\\.[0-9]+)\\\\|\")
  message(FATAL_ERROR \"No version data in ${PROJECT_BINARY_DIR}/generated: build the program first\")
endif()
set(CPACK_PACKAGE_VERSION \${CMAKE_MATCH_1})
")

include(CPack)
