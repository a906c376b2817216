# Helpers shared by every folder.
#
# A folder's sources are globbed: files named Unit_form_* or Unit_frame_* belong to
# the folder's user-interface library (<name>_ui), everything else to its core
# library (<name>), which must not include Qt.

function(senderix_folder_sources dir out_core out_ui)
  file(GLOB _all CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(_core "")
  set(_ui "")
  foreach(f ${_all})
    get_filename_component(n ${f} NAME)
    if(n MATCHES "^Unit_(form|frame)_")
      list(APPEND _ui ${f})
    else()
      list(APPEND _core ${f})
    endif()
  endforeach()
  set(${out_core} ${_core} PARENT_SCOPE)
  set(${out_ui} ${_ui} PARENT_SCOPE)
endfunction()

# senderix_core_library(name [DEPS libs...] [UI_DEPS libs...] [NO_UNITY files...]
# [SUBDIRS folders...]) for the current folder. NO_UNITY names the files (by file name)
# that cannot share a unity unit with others. SUBDIRS are folders whose units belong to
# the same libraries; their headers are included by bare name like the folder's own.
function(senderix_core_library name)
  cmake_parse_arguments(A "" "" "DEPS;UI_DEPS;NO_UNITY;SUBDIRS" ${ARGN})
  set(_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(d ${A_SUBDIRS})
    list(APPEND _dirs ${CMAKE_CURRENT_SOURCE_DIR}/${d})
  endforeach()
  set(core "")
  set(ui "")
  foreach(d ${_dirs})
    senderix_folder_sources(${d} _c _u)
    list(APPEND core ${_c})
    list(APPEND ui ${_u})
  endforeach()
  list(FILTER core INCLUDE REGEX "\\.cpp$")
  if(core)
    add_library(${name} STATIC ${core})
    target_include_directories(${name} PUBLIC ${_dirs})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    senderix_no_unity(${name} ${A_NO_UNITY})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${_dirs})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  if(ui)
    add_library(${name}_ui STATIC ${ui})
    target_link_libraries(${name}_ui PUBLIC ${name} Qt6::Widgets ${A_UI_DEPS})
    senderix_no_unity(${name}_ui ${A_NO_UNITY})
  endif()
endfunction()

# senderix_test(folder [QT] LIBS libs... [NO_UNITY files...]) builds tests/<folder>/*.cpp
# into test_<folder>.
# QT: the test main creates a QApplication (offscreen unless QT_QPA_PLATFORM is set).
# The test executables share the precompiled standard, GoogleTest (and Qt) headers of
# their main library, and in the sanitizer build are compiled without optimisation and
# without UBSan (senderix_test_options): their units are mostly expanded test macros,
# costly to compile and cheap to run, while the libraries that they exercise keep -O1
# and both sanitizers.
function(senderix_test folder)
  cmake_parse_arguments(A "QT" "" "LIBS;NO_UNITY" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(test_${folder} ${_src})
  if(A_QT)
    set(_main test_main_qt)
  else()
    set(_main test_main)
  endif()
  target_link_libraries(test_${folder} PRIVATE ${_main})
  target_precompile_headers(test_${folder} REUSE_FROM ${_main})
  senderix_test_options(test_${folder})
  senderix_no_unity(test_${folder} ${A_NO_UNITY})
  target_link_libraries(test_${folder} PRIVATE ${A_LIBS})
  target_compile_definitions(test_${folder} PRIVATE
    SENDERIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SENDERIX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  # One CTest test per suite (cmake/Gtest_suites.cmake), listed after each link.
  set(_suites "${CMAKE_CURRENT_BINARY_DIR}/test_${folder}_suites.cmake")
  add_custom_command(TARGET test_${folder} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:test_${folder}> -D OUT=${_suites}
      -D FOLDER=${folder} -D TIMEOUT=600
      -D PROCESSORS=${SENDERIX_TEST_CORE} -P ${PROJECT_SOURCE_DIR}/cmake/Gtest_suites.cmake
    BYPRODUCTS ${_suites} VERBATIM)
  set(_incluye "${CMAKE_CURRENT_BINARY_DIR}/test_${folder}_include.cmake")
  file(WRITE ${_incluye} "if(EXISTS [==[${_suites}]==])\n  include([==[${_suites}]==])\n"
    "else()\n  add_test(test_${folder}_NOT_BUILT test_${folder}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_incluye})
endfunction()

# senderix_bench(name sources... LIBS libs...) a Google Benchmark executable.
function(senderix_bench name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  add_executable(bench_${name} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark Qt6::Core ${A_LIBS})
  target_precompile_headers(bench_${name} REUSE_FROM bench_pch)
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # A sanitized build of the benchmarks only shows that they compile; they are measured
  # in Release, so their debug sections would only fill the disk.
  if(SENDERIX_SANITIZE)
    target_link_options(bench_${name} PRIVATE -Wl,--strip-debug)
  endif()
endfunction()

# Options of everything compiled into the test executables (their own units and their
# main libraries, which must match for the shared precompiled headers).
function(senderix_test_options target)
  if(SENDERIX_SANITIZE)
    # Without UBSan's checks as well, which cost a sixth of their compile time; the
    # libraries and the program that they exercise keep both sanitizers, and the
    # runtime is linked all the same.
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=undefined)
    # And without line tables, a quarter of their compile time: a failed check names
    # its own file and line, and a sanitizer's report still has the line of every frame
    # in a library or the program, and the function of a frame in a test.
    target_compile_options(${target} PRIVATE -g0)
    # Nor the poisoning of each temporary at the end of its scope, a third of a test
    # unit's code: the libraries and the program keep it.
    target_compile_options(${target} PRIVATE -fno-sanitize-address-use-after-scope)
  endif()
  # GoogleTest's macros come from the precompiled header, where GCC no longer sees
  # them as a system header's ("if (c) EXPECT_EQ(...)" would warn), and a test
  # file's fixture in an anonymous namespace is no fault when a unit includes it.
  target_compile_options(${target} PRIVATE -Wno-dangling-else -Wno-subobject-linkage)
endfunction()

# Files of a target (by file name) that are compiled on their own in a unity build.
function(senderix_no_unity target)
  set_property(TARGET ${target} APPEND PROPERTY SENDERIX_NO_UNITY ${ARGN})
endfunction()

# Unity (jumbo) build of one target: its C++ sources are compiled in units of about
# SENDERIX_UNITY_BATCH files. A file's unit is chosen by a hash of its name among a
# power-of-two number of units, so that the units stay stable while others add files:
# a new file joins one unit, and when the folder outgrows its units each unit splits
# in two. Two files that never shared a unit therefore never come to share one by a
# merge, and a name clash can only arise with a new file, in the branch that adds it.
# Files named in SENDERIX_NO_UNITY, generated files and C files are compiled alone, and
# a unit whose files clash all the same (a merge brought in a file with a helper of a
# neighbour's name) is compiled file by file by tools/unity_cc.sh, with a warning.
function(senderix_unity target)
  get_target_property(_type ${target} TYPE)
  if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(_fuera ${target} SENDERIX_NO_UNITY)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_unir "")
  set(_n 0)  # every C++ file counts, so that naming a file in NO_UNITY moves no other
  foreach(f ${_srcs})
    get_filename_component(n ${f} NAME)
    if(NOT n MATCHES "\\.cpp$" OR f MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${f}")
      set(f "${_dir}/${f}")
    endif()
    math(EXPR _n "${_n} + 1")
    get_source_file_property(_gen ${f} TARGET_DIRECTORY ${target} GENERATED)
    if(_gen OR (_fuera AND n IN_LIST _fuera))
      set_source_files_properties(${f} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      list(APPEND _unir ${f})
    endif()
  endforeach()
  list(LENGTH _unir _juntos)
  if(_juntos LESS 2)
    return()
  endif()
  set(_grupos 1)
  math(EXPR _cabe "${_grupos} * ${SENDERIX_UNITY_BATCH}")
  while(_cabe LESS _n)
    math(EXPR _grupos "${_grupos} * 2")
    math(EXPR _cabe "${_grupos} * ${SENDERIX_UNITY_BATCH}")
  endwhile()
  foreach(f ${_unir})
    get_filename_component(n ${f} NAME)
    string(MD5 _h "${n}")
    string(SUBSTRING "${_h}" 0 6 _h)
    math(EXPR _g "0x${_h} % ${_grupos}")
    set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "u${_g}")
  endforeach()
  # A unit whose files clash is compiled file by file rather than failing the build.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP
    CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/tools/unity_cc.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set_target_properties(${target} PROPERTIES
      CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/tools/unity_cc.sh")
  endif()
endfunction()

# Applies senderix_unity to every target of a folder and the folders below it; called
# once after all folders are added, so new folders and hand-written targets need
# nothing of their own.
function(senderix_unity_all dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${_targets})
    senderix_unity(${t})
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${_subdirs})
    senderix_unity_all(${d})
  endforeach()
endfunction()

# Precompiled headers of the libraries: the standard headers for every library, and
# Qt's as well for the user-interface ones. Each set is compiled once per configuration
# and reused by every library, the same in the test build and in the Release build
# (whose files are compiled one by one and would each parse them again). Only system
# headers go here, so a file that lacks one of the project's includes still fails.
set(SENDERIX_PCH_STD <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
  <cstring> <functional> <map> <memory> <mutex> <string> <string_view> <thread> <vector>)
set(SENDERIX_PCH_QT <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout>
  <QImage> <QLabel> <QLineEdit> <QListWidget> <QMenu> <QPainter> <QPushButton> <QString>
  <QTimer> <QVBoxLayout> <QWidget>)

function(senderix_pch_targets)
  add_library(senderix_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/Pch.cpp)
  target_precompile_headers(senderix_pch PRIVATE ${SENDERIX_PCH_STD})
  add_library(senderix_pch_ui STATIC ${PROJECT_SOURCE_DIR}/cmake/Pch.cpp)
  target_link_libraries(senderix_pch_ui PRIVATE Qt6::Widgets)
  target_precompile_headers(senderix_pch_ui PRIVATE ${SENDERIX_PCH_STD} ${SENDERIX_PCH_QT})
  set_target_properties(senderix_pch senderix_pch_ui PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# Every static library of a folder (and of the folders below it) reuses one of the two
# header sets: the Qt one when it links Qt Widgets, directly or through another library.
function(senderix_pch_all dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${_targets})
    get_target_property(_type ${t} TYPE)
    if(NOT _type STREQUAL "STATIC_LIBRARY" OR t MATCHES "^senderix_pch")
      continue()
    endif()
    if(t MATCHES "_ui$" OR t STREQUAL "platform_qt")
      target_precompile_headers(${t} REUSE_FROM senderix_pch_ui)
    else()
      target_precompile_headers(${t} REUSE_FROM senderix_pch)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${_subdirs})
    senderix_pch_all(${d})
  endforeach()
endfunction()

# Start-up checks: the real program started by a script of tools/smoke/ (or by a
# command of its own), named program_*.
#
# senderix_startup_check(name script [argument...] [TIMEOUT seconds] [ALONE]
#                        [DISABLED] [ENVIRONMENT var=value...])
# runs tools/smoke/<script> with the program's path, then the arguments.
# senderix_startup_check(name COMMAND command... [TIMEOUT ...] ...) runs the
# command as it stands. ALONE: run with no neighbour (a fixed port, a receiver
# that keeps time). The label and the time limit are set for every program_*
# test by senderix_startup_check_rules, also for those registered with a plain
# add_test.
function(senderix_startup_check name)
  cmake_parse_arguments(A "ALONE;DISABLED" "TIMEOUT" "COMMAND;ENVIRONMENT" ${ARGN})
  if(NOT name MATCHES "^program_")
    message(FATAL_ERROR "senderix_startup_check: ${name} is not named program_*")
  endif()
  if(A_COMMAND)
    if(A_UNPARSED_ARGUMENTS)
      message(FATAL_ERROR "senderix_startup_check(${name}): arguments go after COMMAND")
    endif()
    set(_orden ${A_COMMAND})
  else()
    list(POP_FRONT A_UNPARSED_ARGUMENTS _script)
    if(NOT _script OR NOT EXISTS ${PROJECT_SOURCE_DIR}/tools/smoke/${_script})
      message(FATAL_ERROR "senderix_startup_check(${name}): no script tools/smoke/${_script}")
    endif()
    set(_orden ${PROJECT_SOURCE_DIR}/tools/smoke/${_script} $<TARGET_FILE:senderix> ${A_UNPARSED_ARGUMENTS})
  endif()
  add_test(NAME ${name} COMMAND ${_orden})
  if(A_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
  if(A_ALONE)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(A_DISABLED)
    set_tests_properties(${name} PROPERTIES DISABLED TRUE)
  endif()
  if(A_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}")
  endif()
endfunction()

# The rules of every program_* test of the folder, called once after the last
# one: the label app and at least SENDERIX_STARTUP_TIMEOUT seconds (the
# sanitized program runs four to six times slower on a loaded machine than on a
# quiet one), and a share of a core for the scheduler, which counts `core` parts
# to a core: one part for a check, half a core for one drawing with software
# OpenGL (3d in its name), a whole core for every other test.
set(SENDERIX_STARTUP_TIMEOUT 300)
function(senderix_startup_check_rules core)
  get_property(_todas DIRECTORY PROPERTY TESTS)
  foreach(_t ${_todas})
    if(NOT _t MATCHES "^program_")
      set_tests_properties(${_t} PROPERTIES PROCESSORS ${core})
      continue()
    endif()
    get_test_property(${_t} TIMEOUT _limite)
    if(NOT _limite OR _limite LESS SENDERIX_STARTUP_TIMEOUT)
      set_tests_properties(${_t} PROPERTIES TIMEOUT ${SENDERIX_STARTUP_TIMEOUT})
    endif()
    get_test_property(${_t} LABELS _etiquetas)
    if(NOT _etiquetas)
      set(_etiquetas "")
    endif()
    if(NOT "app" IN_LIST _etiquetas)
      list(APPEND _etiquetas app)
      set_tests_properties(${_t} PROPERTIES LABELS "${_etiquetas}")
    endif()
    if(_t MATCHES "3d")
      math(EXPR _mitad "${core} / 2")
      set_tests_properties(${_t} PROPERTIES PROCESSORS ${_mitad})
    else()
      set_tests_properties(${_t} PROPERTIES PROCESSORS 1)
    endif()
  endforeach()
endfunction()

# Qt's code generators run only for the targets that need them: moc for a target
# whose files declare Q_OBJECT, Q_GADGET or Q_NAMESPACE, and nothing else (the
# project has no .ui or .qrc files; qt_add_resources runs rcc by itself). Each
# target left to them would compile an empty mocs_compilation.cpp with the Qt
# precompiled header, many seconds a target, and run a scan step before its units.
# Called once after all folders are added, so a new class with Q_OBJECT needs
# nothing of its own.
function(senderix_qt_autogen_all dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${_targets})
    get_target_property(_type ${t} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(_srcs ${t} SOURCES)
    get_target_property(_tdir ${t} SOURCE_DIR)
    set(_moc OFF)
    foreach(f ${_srcs})
      if(f MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${f}")
        set(f "${_tdir}/${f}")
      endif()
      # moc also reads the header beside a source file.
      string(REGEX REPLACE "\\.(cpp|cxx|cc|c)$" ".h" _h "${f}")
      foreach(g ${f} ${_h})
        if(EXISTS "${g}" AND NOT IS_DIRECTORY "${g}")
          file(STRINGS "${g}" _q REGEX "Q_(OBJECT|GADGET|NAMESPACE)")
          if(_q)
            set(_moc ON)
            break()
          endif()
        endif()
      endforeach()
      if(_moc)
        break()
      endif()
    endforeach()
    if(NOT _moc)
      set_target_properties(${t} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    else()
      set_target_properties(${t} PROPERTIES AUTOUIC OFF AUTORCC OFF)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${_subdirs})
    senderix_qt_autogen_all(${d})
  endforeach()
endfunction()
