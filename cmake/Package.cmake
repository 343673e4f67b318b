# What a desktop program installs besides its programs (menu entries, icon, AppStream
# metadata, manual pages, licence) and the Debian package CPack makes of it all.

set(KIVREL_APP_ID org.kivrel.Kivrel)
set(generated ${CMAKE_BINARY_DIR}/package)

configure_file(resources/${KIVREL_APP_ID}.metainfo.xml ${generated}/${KIVREL_APP_ID}.metainfo.xml @ONLY)
install(FILES resources/kivrel-preferences.desktop DESTINATION share/applications)
# The agent's entry for kivrel: addresses names the agent where it is installed, which
# is known only when installing (cmake --install --prefix, or the package's /usr).
install(CODE "
  set(KIVREL_AGENT_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${KIVREL_PANE_DIR}/Kivrel.prefPane/Contents/Resources/KivrelAgent.app/Contents/MacOS/KivrelAgent\")
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/org.kivrel.KivrelAgent.desktop.in\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/org.kivrel.KivrelAgent.desktop\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/org.kivrel.KivrelAgent.desktop\")
")
install(FILES resources/kivrel.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${KIVREL_APP_ID}.svg)
install(FILES ${generated}/${KIVREL_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# Manual pages and the Debian changelog, compressed as Debian wants them (gzip -9n: no
# name or time stamp inside, so the same sources give the same package).
set(compressed)
foreach(page kivrel-preferences kivrel-defaults kivrel-navigate kivrel-sim)
  configure_file(resources/man/${page}.1 ${generated}/man/${page}.1 @ONLY)
  list(APPEND compressed ${generated}/man/${page}.1)
endforeach()
configure_file(resources/package/changelog.in ${generated}/doc/changelog @ONLY)
list(APPEND compressed ${generated}/doc/changelog)
set(gzipped)
foreach(file ${compressed})
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file})
  list(APPEND gzipped ${file}.gz)
endforeach()
# The GNOME Shell extension the agent speaks to on GNOME, with its settings schema compiled
# where the shell looks for it (the extension's own schemas folder).
set(extension ${PROJECT_SOURCE_DIR}/src/gnome/extension)
set(extension_schema ${generated}/gnome/schemas/gschemas.compiled)
add_custom_command(OUTPUT ${extension_schema}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/gnome/schemas
  COMMAND glib-compile-schemas --strict --targetdir ${generated}/gnome/schemas ${extension}/schemas
  DEPENDS ${extension}/schemas/org.gnome.shell.extensions.kivrel.gschema.xml)
# One of its two entry points becomes extension.js: the legacy one for GNOME 43 and 44, the
# ES module for 45 and later (KIVREL_GNOME_SHELL_MODULES; by default, what the GNOME Shell
# found here loads).
set(shell_modules OFF)
find_program(GNOME_SHELL gnome-shell)
if(GNOME_SHELL)
  # Asked away from any display and session bus: with $DISPLAY set and no bus, the shell's
  # libraries would start one (dbus-launch's autolaunch, which leaves ~/.dbus behind).
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent ${GNOME_SHELL} --version
    OUTPUT_VARIABLE shell_version ERROR_QUIET)
  if(shell_version MATCHES "GNOME Shell ([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL 45)
    set(shell_modules ON)
  endif()
endif()
option(KIVREL_GNOME_SHELL_MODULES "Install the GNOME Shell extension's ES-module entry point (GNOME 45 and later)" ${shell_modules})
if(KIVREL_GNOME_SHELL_MODULES)
  set(extension_entry extension-module.js)
else()
  set(extension_entry extension.js)
endif()
install(DIRECTORY ${extension}/ DESTINATION share/gnome-shell/extensions/kivrel@kivrel.org
        PATTERN extension.js EXCLUDE PATTERN extension-module.js EXCLUDE)
install(FILES ${extension}/${extension_entry}
        DESTINATION share/gnome-shell/extensions/kivrel@kivrel.org RENAME extension.js)
install(FILES ${extension_schema} DESTINATION share/gnome-shell/extensions/kivrel@kivrel.org/schemas)

add_custom_target(kivrel_package_files ALL DEPENDS ${gzipped} ${extension_schema})
foreach(page kivrel-preferences kivrel-defaults kivrel-navigate kivrel-sim)
  install(FILES ${generated}/man/${page}.1.gz DESTINATION share/man/man1)
endforeach()
install(FILES resources/package/copyright ${generated}/doc/changelog.gz DESTINATION share/doc/kivrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kivrel developers")
set(CPACK_PACKAGE_CONTACT "The Kivrel developers <developers@kivrel.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Kivrel developers <developers@kivrel.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kivrel.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library link names them: the SVG icon plug-in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# Run or read at run time where they are wanted: grim takes the window previews and the
# debugging capture's picture on sway; the sound theme holds the beep where the desktop
# has no bell.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "grim, sound-theme-freedesktop")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard window switcher that moves by where windows are")
# The long description; CPack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "While Ctrl and Alt are held, Kivrel outlines the window in front and shows
its icon, application and title. The arrow keys move the outline to the
neighbouring window on that side, a further key walks down a pile of
overlapping windows, and letting go brings the outlined window to the front.
A double tap of Ctrl and Alt leaves the outline up without holding keys.

This package holds the agent, its preferences and the command-line tools
kivrel-defaults, kivrel-navigate and kivrel-sim. It works on X11 sessions,
on sway, and on GNOME and KDE Plasma on Wayland (with the GNOME Shell
extension and the KWin script it carries).")
include(CPack)
