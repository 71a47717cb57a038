# Renders one manual page as plain UTF-8 text for the Windows .zip, where there is no
# man: 78 columns, no escape sequences, no overstriking.
#   cmake -DGROFF=... -DPAGE=man/ja/routepak.1 -DOUT=.../routepak.txt -P render-man.cmake
execute_process(
  COMMAND ${GROFF} -man -t -K utf8 -T utf8 -P -cbou -rLL=78n -rLT=78n ${PAGE}
  OUTPUT_FILE ${OUT}
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  file(REMOVE ${OUT})
  message(FATAL_ERROR "groff could not render ${PAGE}: ${status} ${errors}")
endif()
