#!/bin/sh
# Runs entry_test.js: the extension's ES-module entry point loaded in gjs with the shell's
# modules stubbed, on a session bus of its own. Arguments: the extension's source folder
# and this folder.
set -eu
extension=$1
here=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
glib-compile-resources --sourcedir "$here/stubs" --target "$work/stubs.gresource" \
  "$here/stubs/stubs.gresource.xml"
mkdir "$work/kivrel@kivrel.org"
cp -r "$extension"/. "$work/kivrel@kivrel.org"
mv "$work/kivrel@kivrel.org/extension-module.js" "$work/kivrel@kivrel.org/extension.js"
glib-compile-schemas "$work/kivrel@kivrel.org/schemas"
# The shell's own libraries, which the entry point imports as gi:// modules.
libs=$(ls -d /usr/lib/*/mutter-* | head -n 1):/usr/lib/gnome-shell
export GI_TYPELIB_PATH="$libs${GI_TYPELIB_PATH:+:$GI_TYPELIB_PATH}"
export LD_LIBRARY_PATH="$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
exec dbus-run-session -- gjs -m "$here/entry_test.js" "$work/stubs.gresource" "$work/kivrel@kivrel.org"
