# Writes and installs the applications menu entries of both programs. Runs at
# install time (from cmake --install), so that the entries name the folder the
# programs really go to, whatever prefix the install step was given.
#
# Expects QUILLERY_DESKTOP_SOURCE (this folder), QUILLERY_DESKTOP_BINARY (a
# folder for the written entries) and QUILLERY_VERSION_<program> (each
# program's file version). When cpack runs this, the environment variable
# QUILLERY_PACKAGE_FOLDER names the folder that its archive is unpacked into:
# the entries name that folder, not cpack's staging folder.

# A value of the desktop entry format: backslashes doubled.
function(quillery_entry_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A program path as one quoted argument of an Exec key: inside the quotes
# '"', '`', '$' and '\' take a backslash, a literal '%' is doubled, and the
# whole is then a string value of the format.
function(quillery_entry_command out path)
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  string(REPLACE "`" "\\`" path "${path}")
  string(REPLACE "$" "\\$" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  quillery_entry_string(path "\"${path}\"")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Installs every icon size that this folder holds for `program`, named
# icons/<program>-<size>.png, and icons/<program>.svg, into the icon theme
# under `share`. Whatever sizes there are, so that a size added later needs
# no change here.
function(quillery_install_theme_icons program share)
  file(GLOB pictures "${QUILLERY_DESKTOP_SOURCE}/icons/${program}-*.png")
  foreach(picture IN LISTS pictures)
    get_filename_component(name "${picture}" NAME)
    if(name MATCHES "^${program}-([0-9]+)\\.png$")
      set(size "${CMAKE_MATCH_1}")
      file(INSTALL "${picture}" DESTINATION "${share}/icons/hicolor/${size}x${size}/apps"
           RENAME "${program}.png")
    endif()
  endforeach()
  if(EXISTS "${QUILLERY_DESKTOP_SOURCE}/icons/${program}.svg")
    file(INSTALL "${QUILLERY_DESKTOP_SOURCE}/icons/${program}.svg"
         DESTINATION "${share}/icons/hicolor/scalable/apps")
  endif()
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

function(quillery_install_desktop_entries)
  # Where the files go (cmake --install's prefix, below DESTDIR if one is
  # given) and where the programs will run from, which the entries name.
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/+$" "" prefix "${prefix}")
  set(folder "${prefix}")
  if(DEFINED ENV{QUILLERY_PACKAGE_FOLDER})
    set(folder "$ENV{QUILLERY_PACKAGE_FOLDER}")
    string(REGEX REPLACE "/+$" "" folder "${folder}")
  endif()

  # The prefixes whose share/ folder the desktop searches for menu entries and
  # icons: the system's, the local administrator's and the user's own.
  set(desktop_prefix FALSE)
  if(folder STREQUAL "/usr" OR folder STREQUAL "/usr/local"
     OR (DEFINED ENV{HOME} AND folder STREQUAL "$ENV{HOME}/.local"))
    set(desktop_prefix TRUE)
  endif()

  # The entries are written for each install on its own, since installs into
  # different places (a package build, cpack) may run at the same time.
  string(MD5 install_key "$ENV{DESTDIR}|${prefix}|${folder}")
  set(written "${QUILLERY_DESKTOP_BINARY}/entries-${install_key}")

  foreach(program IN ITEMS quilledit quillview)
    set(entry_in "${QUILLERY_DESKTOP_SOURCE}/${program}.desktop.in")
    quillery_entry_command(QUILLERY_EXEC "${folder}/${program}")
    quillery_entry_string(QUILLERY_TRY_EXEC "${folder}/${program}")
    # The programs keep their settings and minutes beside themselves: they
    # start in their own folder.
    quillery_entry_string(QUILLERY_FOLDER "${folder}")
    quillery_entry_string(QUILLERY_VERSION "${QUILLERY_VERSION_${program}}")

    # Beside the programs, with the icon beside them too: an entry that a user
    # can link into ~/.local/share/applications, wherever the folder lies.
    quillery_entry_string(QUILLERY_ICON "${folder}/${program}.png")
    configure_file("${entry_in}" "${written}/folder/${program}.desktop" @ONLY)
    file(INSTALL "${written}/folder/${program}.desktop" DESTINATION "${prefix}")
    file(INSTALL "${QUILLERY_DESKTOP_SOURCE}/icons/${program}-256.png" DESTINATION "${prefix}"
         RENAME "${program}.png")

    if(desktop_prefix)
      # Where the desktop looks: the entry names its icon from the icon theme.
      set(QUILLERY_ICON "${program}")
      configure_file("${entry_in}" "${written}/menu/${program}.desktop" @ONLY)
      file(INSTALL "${written}/menu/${program}.desktop"
           DESTINATION "${prefix}/share/applications")
      quillery_install_theme_icons(${program} "${prefix}/share")
    endif()
  endforeach()
  # file(INSTALL) lists what it installed in this scope; the install manifest
  # is written from the caller's.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

quillery_install_desktop_entries()
