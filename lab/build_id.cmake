# Writes OUT with the program's VERSION and the commit of SOURCE it is built
# from ("-dirty" with changes not committed; "unknown" outside a git checkout).
execute_process(COMMAND git -C ${SOURCE} describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE BUILD OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE FAILED)
if(FAILED OR BUILD STREQUAL "")
  set(BUILD "unknown")
endif()
set(TEXT "#pragma once\n#define VELMORIA_LAB_PROGRAM_VERSION \"${VERSION}\"\n#define VELMORIA_LAB_BUILD \"${BUILD}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} OLD)
endif()
if(NOT OLD STREQUAL TEXT)
  file(WRITE ${OUT} "${TEXT}")
endif()
