# Makes a man page from its template and the program's own --help text, so that the page lists
# every option, format and environment variable the program has. Run with -P:
#   -DPROGRAM=path -DTEMPLATE=file.1.in -DOUTPUT=file.1 -DVERSION=x.y.z
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
# roff: a backslash is \e, a leading dot or quote is protected by \&.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
file(READ ${TEMPLATE} page)
string(REPLACE "@HELP@" "${help}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
