# Run after a test executable is linked (cmake -P): writes OUT, which adds one CTest
# test per GoogleTest suite of EXE, named FOLDER.Suite and run with
# --gtest_filter=Suite.*. One process per suite rather than per test: each process
# pays the sanitizers' start and exit and the executable's once-made fixtures
# (datums, language file, the first-run gps.ini), which cost more than most tests.
#   -D EXE=... -D OUT=... -D FOLDER=... -D TIMEOUT=seconds -D PROCESSORS=n
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE _lista ERROR_VARIABLE _errores RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_lista}\n${_errores}")
endif()

string(REPLACE ";" "" _lista "${_lista}")  # parameter values may hold ';'
string(REPLACE "\n" ";" _lineas "${_lista}")
set(_texto "")
set(_n 0)
foreach(_l IN LISTS _lineas)
  # A suite line: the name and a dot at the start ("Prefix/Suite.  # TypeParam = ...").
  if(_l MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(_s "${CMAKE_MATCH_1}")
    string(APPEND _texto
      "add_test([==[${FOLDER}.${_s}]==] [==[${EXE}]==] [==[--gtest_filter=${_s}.*]==])\n"
      "set_tests_properties([==[${FOLDER}.${_s}]==] PROPERTIES TIMEOUT ${TIMEOUT} LABELS ${FOLDER} PROCESSORS ${PROCESSORS})\n")
    math(EXPR _n "${_n} + 1")
  endif()
endforeach()
if(_n EQUAL 0)
  string(APPEND _texto "add_test([==[${FOLDER}.NO_TESTS]==] [==[${EXE}]==] --gtest_list_tests)\n")
endif()
file(WRITE "${OUT}" "${_texto}")
