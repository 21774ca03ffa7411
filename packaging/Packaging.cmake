# The Debian package (scripts/package): both programs in /usr/bin with the desktop entry, icon,
# metainfo and manual pages of data/, built by CPack from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvandis-export)
set(CPACK_PACKAGE_VENDOR Orvandis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Schuldaten aus einer ODBC-Datenquelle in Exportdateien schreiben")
# Lines of the long description, each shorter than 80 characters as Debian's tools want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Orvandis Export liest eine Schulverwaltungs-Datenbank über ODBC und schreibt"
    "die sieben mit „~“ getrennten UTF-8-Dateien, die das Zielsystem einliest:"
    "Schüler, Lehrer, Klassen, Betriebe, Bibliotheksmedien, Umgebungsschulen und"
    "Laufbahnen."
    "."
    "Das Fenster orvandis-export zeigt jede Tabelle und exportiert die gewählte"
    "oder alle; orvandis-export-cli tut dasselbe ohne Fenster, etwa für einen"
    "geplanten Export.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORVANDIS_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVANDIS_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the binaries link come from dpkg-shlibdeps; unixODBC's tools, libsecret (which
# QtKeychain loads to reach the Secret Service) and Qt's German translations (the window's file
# dialog and buttons) are used or loaded at run time only.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "unixodbc, libsecret-1-0, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqliteodbc, odbc-postgresql, odbc-mariadb")

set(ORVANDIS_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${ORVANDIS_DOC_DIR})
# A native package keeps its changelog as changelog.gz; compressed as the manual pages are.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.in
               @ONLY)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy changelog.in changelog
    COMMAND gzip -9nf changelog
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.in
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging
    VERBATIM)
add_custom_target(orvandis_package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${ORVANDIS_DOC_DIR})

include(CPack)
