# cmake -D FROM=folder -D TO=folder [-D PROGRAM=path -D APP=folder -D SETUP=task] -P copy_once.cmake:
# copies FROM to TO unless TO exists, so that a demo keeps what was done in it until its folder is
# removed. With SETUP, the program then runs that task line once in the new folder (on the
# application APP, without a terminal) to build the demo data from its readable sources.
if(NOT EXISTS "${TO}")
  file(COPY "${FROM}/" DESTINATION "${TO}")
  if(SETUP)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env ORVENDAL_HOST=headless
              "${PROGRAM}" "/DPATH:'${APP}'" "/RUN:'${SETUP}'"
      WORKING_DIRECTORY "${TO}"
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      file(REMOVE_RECURSE "${TO}")
      message(FATAL_ERROR "The demo set-up (${SETUP}) failed with ${result}")
    endif()
  endif()
endif()
