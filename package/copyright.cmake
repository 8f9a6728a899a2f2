# The package's copyright file in Debian's machine-readable format, from LICENSE: its
# "Copyright (c) YEAR HOLDER" line gives the holder, the text after it the licence, which Debian
# names Expat.
#
#   cmake -DLICENSE=LICENSE -DPACKAGE=name -DOUTPUT=copyright -P copyright.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${LICENSE} license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "${LICENSE}: not the MIT licence with one copyright line")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
# A licence text in a field: each line after one space, an empty line as " .".
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")

file(WRITE ${OUTPUT} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PACKAGE}

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")
