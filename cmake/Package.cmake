# The portable archive: `cpack` in a build folder writes Quillery-<version>-
# <system>.tar.gz, the ready folder as it is copied onto the shared drive
# (both programs side by side, their menu entries, icons, descriptions,
# manual pages, LICENSE and copyright). Only the "programs" component goes in.
#
# The menu entries in the archive name the programs by their place on the
# shared drive, QUILLERY_SHARED_FOLDER (set in the root CMakeLists.txt), which
# is therefore fixed when the archive is made.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VENDOR "${QUILLERY_COMPANY}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor and viewer for the minutes of a daily meeting")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# One archive of the listed components, under one top folder that unpacks
# with --strip-components=1 into the shared folder.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL programs)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# CPack installs into a staging folder of its own; the menu entries are told
# the folder they will really lie in (desktop/InstallDesktopEntries.cmake).
configure_file("${PROJECT_SOURCE_DIR}/cmake/PackageOptions.cmake.in"
               "${PROJECT_BINARY_DIR}/PackageOptions.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/PackageOptions.cmake")
# No source archives: the sources travel as the git repository.
set(CPACK_SOURCE_GENERATOR "")
# The programs as a reader runs them, without their debugging information.
set(CPACK_STRIP_FILES ON)
include(CPack)
