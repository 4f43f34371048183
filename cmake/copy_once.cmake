# cmake -D FROM=folder -D TO=folder [-D PROGRAM=path -D APP=folder -D SETUP=task] -P copy_once.cmake:
# makes the demo's data folder TO from its readable sources in FROM, and keeps it, so that a demo
# keeps what was done in it, until its sources change: a stamp of the sources (FROM, and the
# application APP whose dictionary the data files follow) is kept beside TO, and when they change
# the old folder is moved to TO.previous and TO is made again. Making it: FROM is copied, its
# make_demo.py (when there is one) writes the CSV sources afresh into TO, and with SETUP the
# program runs once in TO, on the application APP without a terminal, to build the data files:
# SETUP is a task line (run with /RUN:) or, when it begins with "/", an option such as
# /INPUT:script.
set(stamp_file "${TO}.sources")
set(sources "")
foreach(folder IN ITEMS "${FROM}" "${APP}")
  if(folder)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
    list(SORT files)
    foreach(f IN LISTS files)
      if(NOT f MATCHES "__pycache__")
        file(SHA256 "${folder}/${f}" hash)
        string(APPEND sources "${f} ${hash}\n")
      endif()
    endforeach()
  endif()
endforeach()
string(SHA256 stamp "${sources}")
set(old_stamp "")
if(EXISTS "${stamp_file}")
  file(READ "${stamp_file}" old_stamp)
endif()
if(EXISTS "${TO}" AND NOT old_stamp STREQUAL stamp)
  file(REMOVE_RECURSE "${TO}.previous")
  file(RENAME "${TO}" "${TO}.previous")
  message(STATUS "The demo's sources changed: the demo data is made again (the old folder is ${TO}.previous)")
endif()
if(NOT EXISTS "${TO}")
  file(COPY "${FROM}/" DESTINATION "${TO}" PATTERN "__pycache__" EXCLUDE)
  if(EXISTS "${FROM}/make_demo.py")
    execute_process(COMMAND python3 "${FROM}/make_demo.py" "${TO}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      file(REMOVE_RECURSE "${TO}")
      message(FATAL_ERROR "make_demo.py failed with ${result}")
    endif()
  endif()
  if(SETUP)
    if(SETUP MATCHES "^/")
      set(option "${SETUP}")
    else()
      set(option "/RUN:'${SETUP}'")
    endif()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env ORVENDAL_HOST=headless
              "${PROGRAM}" "/DPATH:'${APP}'" "${option}"
      WORKING_DIRECTORY "${TO}"
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      file(REMOVE_RECURSE "${TO}")
      message(FATAL_ERROR "The demo set-up (${SETUP}) failed with ${result}")
    endif()
  endif()
  file(WRITE "${stamp_file}" "${stamp}")
endif()
