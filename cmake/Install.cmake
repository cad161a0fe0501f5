# Installation (GNUInstallDirs), the desktop's files and the Debian package.
#
#   cmake --install build [--prefix DIR]   the programs, their data, the
#                                          desktop entry, icons, AppStream
#                                          data, manual pages and licence
#   cmake --build build --target package  the .deb (make package)
#
# The programs find their data relative to their own folder at run time
# (<prefix>/bin -> <prefix>/share/rummy), so an installation may be moved.
include(GNUInstallDirs)

set(RUMMY_APP_ID net.rummygame.Rummy)
set(RUMMY_RELEASE_DATE 2027-01-04)
set(RUMMY_RELEASE_DATE_RFC2822 "Mon, 04 Jan 2027 12:00:00 +0000")
set(RUMMY_MAINTAINER "The Rummy developers <developers@rummygame.net>")

# The version header of every program (engine/Version.h).
# Both program folders lie one level under the prefix (bin, games).
file(RELATIVE_PATH RUMMY_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/rummy)
configure_file(${CMAKE_SOURCE_DIR}/cmake/Version.h.in ${CMAKE_BINARY_DIR}/generated/rummy_version.h @ONLY)
# Only the sources that include it see its folder: a flag on every compile
# would make every object new to the compiler cache.
file(GLOB RUMMY_VERSION_USERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cpp)
list(APPEND RUMMY_VERSION_USERS ${CMAKE_SOURCE_DIR}/src/engine/Paths.cpp ${CMAKE_SOURCE_DIR}/src/render/App.cpp
     ${CMAKE_SOURCE_DIR}/server/main.cpp ${CMAKE_SOURCE_DIR}/dist/make-icons.cpp)
set_property(SOURCE ${RUMMY_VERSION_USERS} APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/generated)
set_property(SOURCE ${RUMMY_VERSION_USERS} APPEND PROPERTY OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/generated/rummy_version.h)

# Generated files run programs of this build; a sanitizer build's must not
# stop on the libraries' leaks.
set(RUMMY_RUN_BUILT ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 RUMMY_UNDER_TEST=1
    RUMMY_LINK_OPENER=record:${CMAKE_BINARY_DIR}/links-opened.txt RUMMY_PROBE_URL=http://127.0.0.1:9/)

# The icons, drawn by the game's own art at the icon theme's sizes.
add_executable(rummy-make-icons ${CMAKE_SOURCE_DIR}/dist/make-icons.cpp $<TARGET_OBJECTS:rummy_pixel_codec>)
target_link_libraries(rummy-make-icons PRIVATE rummy_game PkgConfig::SDL2)
set(RUMMY_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(RUMMY_ICONS)
foreach(size ${RUMMY_ICON_SIZES})
  list(APPEND RUMMY_ICONS ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/${RUMMY_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${RUMMY_ICONS}
  COMMAND ${RUMMY_RUN_BUILT} $<TARGET_FILE:rummy-make-icons> ${CMAKE_BINARY_DIR}/icons ${RUMMY_APP_ID}
  DEPENDS rummy-make-icons
  COMMENT "Drawing the desktop icons")

configure_file(${CMAKE_SOURCE_DIR}/dist/rummy.desktop ${CMAKE_BINARY_DIR}/dist/${RUMMY_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/rummy.metainfo.xml ${CMAKE_BINARY_DIR}/dist/${RUMMY_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
set(RUMMY_DIST_FILES ${RUMMY_ICONS} ${CMAKE_BINARY_DIR}/dist/changelog.gz)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND gzip -n -9 -c ${CMAKE_BINARY_DIR}/dist/changelog > ${CMAKE_BINARY_DIR}/dist/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog)

# Manual pages from the programs' own --help and --version.
find_program(HELP2MAN help2man)
set(RUMMY_MAN_PAGES)
if(HELP2MAN)
  foreach(entry "rummy|6|play 13-card Indian Rummy against computer players"
                "rummy-server|1|the backend service of the Rummy game")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 prog)
    list(GET parts 1 section)
    list(GET parts 2 what)
    set(page ${CMAKE_BINARY_DIR}/man/${prog}.${section})
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${RUMMY_RUN_BUILT} ${HELP2MAN} --no-info --section ${section} --name "${what}"
              --output ${page} $<TARGET_FILE:${prog}>
      COMMAND gzip -n -9 -f ${page}
      DEPENDS ${prog}
      COMMENT "Writing the manual page of ${prog}"
      VERBATIM)
    list(APPEND RUMMY_MAN_PAGES ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
else()
  message(STATUS "help2man was not found: no manual pages (scripts/install-deps installs it)")
endif()
add_custom_target(rummy_desktop_files ALL DEPENDS ${RUMMY_DIST_FILES} ${RUMMY_MAN_PAGES})

# The game goes where a system keeps its games (/usr/games on Debian), the
# service with the other programs.
set(RUMMY_INSTALL_GAMESDIR games CACHE STRING "Where the game is installed, under the prefix")
install(TARGETS rummy RUNTIME DESTINATION ${RUMMY_INSTALL_GAMESDIR})
install(TARGETS rummy-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/server/data/moregames.json ${CMAKE_SOURCE_DIR}/server/data/social.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/rummy/server)
install(FILES ${RUMMY_CATALOGS} DESTINATION ${CMAKE_INSTALL_DATADIR}/rummy/lang)
install(FILES ${CMAKE_BINARY_DIR}/dist/${RUMMY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${RUMMY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. Libraries the programs open at run time (pictures,
# sound, notifications, the secret store, ALSA) are not seen by
# dpkg-shlibdeps, so they are listed here, with the fonts the text is drawn in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rummy)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Rummy developers")
set(CPACK_PACKAGE_CONTACT "${RUMMY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "13-card Indian Rummy against computer players")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A game of 13-card Indian Rummy at a table of two, three or four seats
against computer players, with a coin economy, a theme shop, achievements
and daily quests, in English, Hindi and Gujarati. The package also holds
the game's backend service, rummy-server.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libnotify4, libasound2, libsecret-1-0, fonts-dejavu-core, fonts-noto-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package unpacked into a scratch root, and the installed game started
# from there (a sanitizer build makes no package).
if(NOT CMAKE_BUILD_TYPE STREQUAL "Asan")
  add_test(NAME PackageInstall COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package-install.sh ${CMAKE_BINARY_DIR}
           ${RUMMY_APP_ID} ${PROJECT_VERSION})
  set_tests_properties(PackageInstall PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
