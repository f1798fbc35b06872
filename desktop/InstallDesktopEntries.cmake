# Writes and installs the applications menu entries of both programs. Runs at
# install time (from cmake --install), so that the entries name the folder the
# programs really go to, whatever prefix the install step was given.
#
# Expects QUILLERY_DESKTOP_SOURCE (this folder) and QUILLERY_DESKTOP_BINARY (a
# folder for the written entries).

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

function(quillery_install_desktop_entries)
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/+$" "" prefix "${prefix}")

  # The prefixes whose share/ folder the desktop searches for menu entries and
  # icons: the system's, the local administrator's and the user's own.
  set(desktop_prefix FALSE)
  if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local"
     OR (DEFINED ENV{HOME} AND prefix STREQUAL "$ENV{HOME}/.local"))
    set(desktop_prefix TRUE)
  endif()

  foreach(program IN ITEMS quilledit quillview)
    set(entry_in "${QUILLERY_DESKTOP_SOURCE}/${program}.desktop.in")
    quillery_entry_command(QUILLERY_EXEC "${prefix}/${program}")
    quillery_entry_string(QUILLERY_TRY_EXEC "${prefix}/${program}")
    # The programs keep their settings and minutes beside themselves: they
    # start in their own folder.
    quillery_entry_string(QUILLERY_FOLDER "${prefix}")

    # Beside the programs, with the icon beside them too: an entry that a user
    # can link into ~/.local/share/applications, wherever the folder lies.
    quillery_entry_string(QUILLERY_ICON "${prefix}/${program}.png")
    configure_file("${entry_in}" "${QUILLERY_DESKTOP_BINARY}/folder/${program}.desktop" @ONLY)
    file(INSTALL "${QUILLERY_DESKTOP_BINARY}/folder/${program}.desktop" DESTINATION "${prefix}")
    file(INSTALL "${QUILLERY_DESKTOP_SOURCE}/icons/${program}-256.png" DESTINATION "${prefix}"
         RENAME "${program}.png")

    if(desktop_prefix)
      # Where the desktop looks: the entry names its icon from the icon theme.
      set(QUILLERY_ICON "${program}")
      configure_file("${entry_in}" "${QUILLERY_DESKTOP_BINARY}/menu/${program}.desktop" @ONLY)
      file(INSTALL "${QUILLERY_DESKTOP_BINARY}/menu/${program}.desktop"
           DESTINATION "${prefix}/share/applications")
      foreach(size IN ITEMS 48 256)
        file(INSTALL "${QUILLERY_DESKTOP_SOURCE}/icons/${program}-${size}.png"
             DESTINATION "${prefix}/share/icons/hicolor/${size}x${size}/apps" RENAME "${program}.png")
      endforeach()
    endif()
  endforeach()
  # file(INSTALL) lists what it installed in this scope; the install manifest
  # is written from the caller's.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

quillery_install_desktop_entries()
