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

# senderix_core_library(name [DEPS libs...] [UI_DEPS libs...]) for the current folder.
function(senderix_core_library name)
  cmake_parse_arguments(A "" "" "DEPS;UI_DEPS" ${ARGN})
  senderix_folder_sources(${CMAKE_CURRENT_SOURCE_DIR} core ui)
  list(FILTER core INCLUDE REGEX "\\.cpp$")
  if(core)
    add_library(${name} STATIC ${core})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  if(ui)
    add_library(${name}_ui STATIC ${ui})
    target_link_libraries(${name}_ui PUBLIC ${name} Qt6::Widgets ${A_UI_DEPS})
  endif()
endfunction()

# senderix_test(folder [QT] LIBS libs...) builds tests/<folder>/*.cpp into test_<folder>.
# QT: the test main creates a QApplication (offscreen unless QT_QPA_PLATFORM is set).
function(senderix_test folder)
  cmake_parse_arguments(A "QT" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(test_${folder} ${_src})
  if(A_QT)
    target_link_libraries(test_${folder} PRIVATE test_main_qt)
  else()
    target_link_libraries(test_${folder} PRIVATE test_main)
  endif()
  target_link_libraries(test_${folder} PRIVATE ${A_LIBS})
  target_compile_definitions(test_${folder} PRIVATE
    SENDERIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SENDERIX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(test_${folder}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ${folder})
endfunction()

# senderix_bench(name sources... LIBS libs...) a Google Benchmark executable.
function(senderix_bench name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  add_executable(bench_${name} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${A_LIBS})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
