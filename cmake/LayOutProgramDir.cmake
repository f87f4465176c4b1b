# cmake -DSOURCE=<config.ini template, UTF-8> -DPROGRAM_DIR=<dir> -P LayOutProgramDir.cmake
#
# Makes the folders the program expects and writes config.ini in GBK, the settings files'
# encoding, unless the program directory already has one.
foreach(folder audio video Pic)
  file(MAKE_DIRECTORY ${PROGRAM_DIR}/${folder})
endforeach()

if(NOT EXISTS ${PROGRAM_DIR}/config.ini)
  find_program(ICONV iconv REQUIRED)
  execute_process(
    COMMAND ${ICONV} -f UTF-8 -t GBK ${SOURCE}
    OUTPUT_FILE ${PROGRAM_DIR}/config.ini.new
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${PROGRAM_DIR}/config.ini.new)
    message(FATAL_ERROR "config.ini could not be converted to GBK")
  endif()
  file(RENAME ${PROGRAM_DIR}/config.ini.new ${PROGRAM_DIR}/config.ini)
  message(STATUS "Wrote ${PROGRAM_DIR}/config.ini")
endif()
