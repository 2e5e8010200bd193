# One static library per area, its sources gathered from the area folder so that
# adding a file needs no edit here.
set(GLIMMET_PCH_HEADERS
  <algorithm> <cmath> <functional> <memory> <optional> <string> <string_view> <vector> <variant>
  <QString> <QList> <QHash> <QVariant> <QUuid> <QObject> <QDir> <QFile> <QFileInfo>)

function(glimmet_area_library name folder)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${folder}/*.cpp ${folder}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # An area that so far only declares interfaces.
    add_library(${name} INTERFACE ${sources})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  target_precompile_headers(${name} PRIVATE ${GLIMMET_PCH_HEADERS})
endfunction()

# One GoogleTest program per test folder; every *.cpp in it is part of the program.
function(glimmet_test_folder name folder)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  # The fixtures folder and the resources are compiled in, so the program also runs by hand.
  set(paths_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp)
  file(WRITE ${paths_file}.in
    "extern const char *const glimmetTestDataDir = \"${CMAKE_CURRENT_SOURCE_DIR}/${folder}\";\n"
    "extern const char *const glimmetResourcesDir = \"${CMAKE_SOURCE_DIR}/resources\";\n")
  configure_file(${paths_file}.in ${paths_file} COPYONLY)
  add_executable(${name} ${sources} ${paths_file})
  target_link_libraries(${name} PRIVATE glimmet_test_support ${ARG_LIBS})
  # One precompiled header for every test program: one per program filled the disk.
  target_precompile_headers(${name} REUSE_FROM glimmet_test_support)
  if(ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}." PROPERTIES LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}.")
  endif()
endfunction()
