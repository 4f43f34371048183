# cmake -D DEMO=folder -D OUT=folder -P check_demo_sources.cmake: fails unless the CSV files that
# DEMO/make_demo.py writes are the ones DEMO holds, so that the readable sources kept in the
# repository are what their script makes (run make_demo.py after changing it).
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND python3 -B "${DEMO}/make_demo.py" "${OUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${DEMO}/make_demo.py failed with ${result}")
endif()
file(GLOB written RELATIVE "${OUT}" "${OUT}/*.CSV")
if(NOT written)
  message(FATAL_ERROR "${DEMO}/make_demo.py wrote no CSV file")
endif()
foreach(name IN LISTS written)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}" "${DEMO}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${DEMO}/${name} is not what make_demo.py writes: run it again")
  endif()
endforeach()
file(REMOVE_RECURSE "${OUT}")
