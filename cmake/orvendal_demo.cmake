# orvendal_demo(TARGET program [SETUP task]): a target that runs `program` on its bundled
# application. The application folder (app/ beside the program's sources) is copied afresh to
# demo/app in the program's build folder on every run; the demo data is made in demo/data from its
# readable sources (demo/: make_demo.py writes the CSV files, SETUP builds the data files from
# them) and then kept, so that nothing the demo does reaches the repository, until the sources or
# the application change: then it is made again and the old folder kept as demo/data.previous
# (cmake/copy_once.cmake). SETUP is a task line, or an option such as /INPUT:script. Removing
# demo/ starts over.
function(orvendal_demo target program)
  cmake_parse_arguments(PARSE_ARGV 2 demo "" "SETUP" "")
  set(source ${CMAKE_CURRENT_SOURCE_DIR})
  set(demo ${CMAKE_CURRENT_BINARY_DIR}/demo)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${demo}/app
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${source}/app ${demo}/app
    COMMAND ${CMAKE_COMMAND} -D FROM=${source}/demo -D TO=${demo}/data
            -D PROGRAM=$<TARGET_FILE:${program}> -D APP=${demo}/app -D "SETUP=${demo_SETUP}"
            -P ${PROJECT_SOURCE_DIR}/cmake/copy_once.cmake
    COMMAND ${CMAKE_COMMAND} -E chdir ${demo}/data $<TARGET_FILE:${program}> "/DPATH:'${demo}/app'"
    DEPENDS ${program}
    USES_TERMINAL
    VERBATIM)
endfunction()
