# quillery_program_version(<program> <title> <file version>)
#
# Writes <program>_version.h into the current binary folder: the program's
# title, publisher, file version and the product's version, for the program
# to name itself with and for its Windows version data. The file version has
# four numbers, as Windows keeps it.
function(quillery_program_version program title version)
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "${program}: the file version \"${version}\" is not four numbers")
  endif()
  set(QUILLERY_PROGRAM "${program}")
  set(QUILLERY_PROGRAM_TITLE "${title}")
  set(QUILLERY_FILE_VERSION "${version}")
  string(REPLACE "." "," QUILLERY_FILE_VERSION_NUMBERS "${version}")
  set(QUILLERY_PRODUCT_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/ProgramVersion.h.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/${program}_version.h" @ONLY)
endfunction()
