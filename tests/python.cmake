# The Python module's tests, with pytest, for the interpreter the module is built for: the
# module from the build folder against the program beside it, and the two ways to install it.
set(python_tests ${CMAKE_CURRENT_LIST_DIR}/python)
set(python_environment
    PYTHONPATH=${CMAKE_BINARY_DIR}/python ERLANG_LINES_PROGRAM=$<TARGET_FILE:erlang-lines>
    ERLANG_LINES_SOURCE=${PROJECT_SOURCE_DIR} ERLANG_LINES_BUILD=${CMAKE_BINARY_DIR}
    PYTHONDONTWRITEBYTECODE=1)
add_test(NAME python_module
         COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                 --ignore=${python_tests}/test_install.py ${python_tests}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(python_module PROPERTIES ENVIRONMENT "${python_environment}" TIMEOUT 900)
# Each route builds the module again in a folder of its own: cmake --install into a prefix, and
# pip in a fresh virtual environment that sees the system's packages.
add_test(NAME python_install
         COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                 ${python_tests}/test_install.py
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(python_install PROPERTIES ENVIRONMENT "${python_environment}" TIMEOUT 1800)
