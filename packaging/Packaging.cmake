# Installing the game as a desktop program, and its Debian package (scripts/package).
#
#   bin/spoolhaven                                   the game (games/ in the Debian package)
#   share/spoolhaven/                                game.json and the rest of assets/
#   share/applications/<id>.desktop                  the menu entry
#   share/icons/hicolor/<n>x<n>/apps/<id>.png        the icon painter's picture, 48/128/256 px
#   share/metainfo/<id>.metainfo.xml                 AppStream metainfo for software centres
#   share/man/man6/spoolhaven.6.gz                   the manual page
#   share/doc/spoolhaven/{copyright,changelog.gz}    what Debian asks of every package
#
# The game finds its data at ../share/spoolhaven from its own program, so the folder names
# are fixed here rather than taken from GNUInstallDirs.

set(SPOOLHAVEN_APP_ID "org.spoolhaven.Spoolhaven")
set(SPOOLHAVEN_MAINTAINER "The Spoolhaven developers <packages@spoolhaven.org>"
    CACHE STRING "Maintainer of the Debian package, as 'Name <address>'")
set(packaging "${CMAKE_CURRENT_LIST_DIR}")
set(staged "${CMAKE_BINARY_DIR}/packaging")

# Debian keeps games in /usr/games (the package preset says so); ../share/spoolhaven is the
# data folder from either.
set(SPOOLHAVEN_INSTALL_BINDIR bin CACHE STRING "Folder of the installed program, below the prefix: bin or games")
set_property(CACHE SPOOLHAVEN_INSTALL_BINDIR PROPERTY STRINGS bin games)
if(NOT SPOOLHAVEN_INSTALL_BINDIR MATCHES "^(bin|games)$")
  message(FATAL_ERROR "SPOOLHAVEN_INSTALL_BINDIR must be bin or games: the game finds its data at ../share/spoolhaven")
endif()
install(TARGETS spoolhaven RUNTIME DESTINATION ${SPOOLHAVEN_INSTALL_BINDIR})
install(DIRECTORY "${SPOOLHAVEN_ASSET_DIR}/" DESTINATION share/spoolhaven)
install(FILES "${packaging}/${SPOOLHAVEN_APP_ID}.desktop" DESTINATION share/applications)
configure_file("${packaging}/${SPOOLHAVEN_APP_ID}.metainfo.xml.in" "${staged}/${SPOOLHAVEN_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${staged}/${SPOOLHAVEN_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${packaging}/copyright" DESTINATION share/doc/spoolhaven)

# The desktop's icons come from the same painter as the window's icon. A cross build (a
# phone) has its own launcher icons and cannot run the painter here; nobody installs a
# fuzzing build.
if(NOT CMAKE_CROSSCOMPILING AND NOT SPOOLHAVEN_FUZZ)
  add_executable(spoolhaven_icon "${CMAKE_SOURCE_DIR}/tools/WriteIcon.cpp")
  target_link_libraries(spoolhaven_icon PRIVATE spoolhaven_platform)
  set(icons)
  foreach(size 48 128 256)
    set(icon "${staged}/icons/${size}x${size}/${SPOOLHAVEN_APP_ID}.png")
    add_custom_command(OUTPUT "${icon}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${staged}/icons/${size}x${size}"
      COMMAND spoolhaven_icon ${size} "${icon}"
      DEPENDS spoolhaven_icon VERBATIM)
    install(FILES "${icon}" DESTINATION share/icons/hicolor/${size}x${size}/apps)
    list(APPEND icons "${icon}")
  endforeach()
endif()

# gzip -n: no name or time stamp inside, so the same sources give the same package.
configure_file("${packaging}/changelog.in" "${staged}/changelog" @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT "${staged}/changelog.gz" "${staged}/spoolhaven.6.gz"
  COMMAND ${GZIP} -9n -c "${staged}/changelog" > "${staged}/changelog.gz"
  COMMAND ${GZIP} -9n -c "${packaging}/spoolhaven.6" > "${staged}/spoolhaven.6.gz"
  DEPENDS "${staged}/changelog" "${packaging}/spoolhaven.6")
install(FILES "${staged}/changelog.gz" DESTINATION share/doc/spoolhaven)
install(FILES "${staged}/spoolhaven.6.gz" DESTINATION share/man/man6)
add_custom_target(spoolhaven_install_files ALL DEPENDS ${icons} "${staged}/changelog.gz" "${staged}/spoolhaven.6.gz")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME spoolhaven)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Spoolhaven developers")
set(CPACK_PACKAGE_CONTACT "${SPOOLHAVEN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle game about a workshop of 3D printers")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Printers stand in a row and print the current object while the print head"
  "moves and the object grows from the bottom up; finished objects drop into a"
  "box and are sold. Money buys upgrades for every printer at once, merge"
  "objects won from the golden printer raise what the printers make, and a"
  "level bar, a daily reward, offline earnings and reminders bring the player"
  "back. The mouse stands in for a finger.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPOOLHAVEN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the program itself; the fonts and the desktop's reminders are
# files and commands it uses at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
