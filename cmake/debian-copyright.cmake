# Writes the package's copyright file in Debian's machine-readable format
# from LICENSE, so that the two never disagree:
#   cmake -DLICENSE=LICENSE -DOUTPUT=copyright -DNAME=LEXIWEAVE
#         "-DCONTACT=Name <address>" -P debian-copyright.cmake
# LICENSE is the MIT licence: a title, "Copyright (c) YEARS HOLDER", then the
# permission text, which Debian's format names Expat.
cmake_minimum_required(VERSION 3.25)

foreach(required LICENSE OUTPUT NAME CONTACT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "debian-copyright.cmake needs -D${required}=...")
  endif()
endforeach()

file(READ "${LICENSE}" text)
if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "${LICENSE} has no line \"Copyright (c) YEARS HOLDER\"")
endif()
set(holder "${CMAKE_MATCH_1}")
string(FIND "${text}" "Permission is hereby granted" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${LICENSE} is not the MIT licence this script expects")
endif()
string(SUBSTRING "${text}" ${start} -1 terms)
string(STRIP "${terms}" terms)

# In a license paragraph every line is indented by one blank, and an empty
# line is written " ." (the replacement runs twice, since two empty lines
# in a row overlap).
string(REPLACE "\n" "\n " terms " ${terms}")
string(REGEX REPLACE "\n \n" "\n .\n" terms "${terms}")
string(REGEX REPLACE "\n \n" "\n .\n" terms "${terms}")

file(WRITE "${OUTPUT}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${NAME}
Upstream-Contact: ${CONTACT}
Comment: The MIT licence, as in the file LICENSE of the sources; Expat is
 its short name in this format.

Files: *
Copyright: ${holder}
License: Expat

License: Expat
${terms}
")
