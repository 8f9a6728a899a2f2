# The program and the page server's program: the program starts without the HTTP library, and
# `serve` finds its program beside it or where the install puts it, or says why it cannot.
if(NOT CMAKE_READELF)
  find_program(CMAKE_READELF readelf REQUIRED)
endif()
add_test(NAME program_links
         COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF}
                 -DPROGRAM=$<TARGET_FILE:erlang-lines> -DSERVE=$<TARGET_FILE:erlang-lines-serve>
                 -P ${CMAKE_CURRENT_LIST_DIR}/program_links.cmake)
add_test(NAME program_finds_serve
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:erlang-lines>
                 -DSERVE=$<TARGET_FILE:erlang-lines-serve> -DSERVE_FOLDER=${SERVE_FOLDER}
                 -DCOPY=${CMAKE_CURRENT_BINARY_DIR}/program-copies -P
                 ${CMAKE_CURRENT_LIST_DIR}/program_finds_serve.cmake)
