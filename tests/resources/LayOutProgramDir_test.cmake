# cmake -DSCRIPT=<LayOutProgramDir.cmake> -DSOURCE=<config.ini template> -DWORK=<folder> -P ...
#
# Laying out a program directory makes the folders and a GBK config.ini, and a second lay-out
# (a rebuild) keeps the user's config.ini and recordings as they are.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DPROGRAM_DIR=${WORK} -P ${SCRIPT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "first lay-out failed")
endif()
foreach(folder audio video Pic)
  if(NOT IS_DIRECTORY ${WORK}/${folder})
    message(FATAL_ERROR "no ${folder} folder")
  endif()
endforeach()
# "首页" in GBK is CA D7 D2 B3.
file(READ ${WORK}/config.ini hex HEX)
string(FIND "${hex}" "cad7d2b3" at)
if(at LESS 0)
  message(FATAL_ERROR "config.ini is not GBK")
endif()

file(WRITE ${WORK}/config.ini "[Mervo]\nSerialNumber=1\n[Serial1]\nValue=ann\n")
file(WRITE ${WORK}/audio/record.wav "take")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DPROGRAM_DIR=${WORK} -P ${SCRIPT}
                RESULT_VARIABLE status)
file(READ ${WORK}/config.ini config)
file(READ ${WORK}/audio/record.wav take)
if(NOT status EQUAL 0 OR NOT config STREQUAL "[Mervo]\nSerialNumber=1\n[Serial1]\nValue=ann\n"
   OR NOT take STREQUAL "take")
  message(FATAL_ERROR "a second lay-out changed the user's files")
endif()
file(REMOVE_RECURSE ${WORK})
