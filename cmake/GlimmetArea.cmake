# One static library per area, its sources gathered from the area folder so that
# adding a file needs no edit here. An area's views live in its ui/ subfolder and
# make a second library above it, so the area itself never links Qt Widgets.
set(GLIMMET_PCH_HEADERS
  <algorithm> <cmath> <functional> <memory> <optional> <string> <string_view> <vector> <variant>
  <QString> <QList> <QHash> <QVariant> <QUuid> <QObject> <QDir> <QFile> <QFileInfo>)
# The test programs share the support library's set (tests/CMakeLists.txt).
set(GLIMMET_TEST_PCH_HEADERS <gtest/gtest.h> <nlohmann/json.hpp> ${GLIMMET_PCH_HEADERS})

# Precompiles headers for target. A check tree (GLIMMET_COMPILE_CHECK) includes them in
# each unit instead: under -fsyntax-only gcc writes no precompiled header, so making one
# would parse the headers once for nothing.
function(glimmet_precompile_headers target)
  if(NOT GLIMMET_COMPILE_CHECK)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    return()
  endif()
  foreach(header IN LISTS ARGN)
    string(REGEX REPLACE "^<(.*)>$" "\\1" header "${header}")
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-include${header}>")
  endforeach()
endfunction()

# The sources below folder, less every ui/ subfolder and the EXCLUDE patterns. The
# patterns see the path relative to folder with a leading slash ("/gui/x.cpp"), so a
# checkout that happens to sit below a folder named like one never loses its files.
function(glimmet_gather_sources out folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE relative CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.cpp ${folder}/*.h)
  set(sources)
  foreach(file IN LISTS relative)
    set(keep TRUE)
    foreach(ex IN ITEMS "/ui/" ${ARG_EXCLUDE})
      if("/${file}" MATCHES "${ex}")
        set(keep FALSE)
      endif()
    endforeach()
    if(keep)
      list(APPEND sources ${folder}/${file})
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Unity builds: every library and test program compiles its sources in batches, each
# batch one translation unit that includes them in turn, so the headers they share are
# parsed once per batch; a new file joins a batch by itself. Names local to a file
# (anonymous namespaces, static functions, test fixtures) then share the batch with the
# files before it: give them distinctive names. A clash fails to compile, but an overload
# that now resolves to a neighbour's helper does not, so the suite must pass batched. A
# file that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION on itself.
# gcc warns (-Wsubobject-linkage) about a class or coroutine frame holding a file-local
# type once its file is not the batch's main file; that is the batch itself, not a fault.
# GLIMMET_UNITY_BUILD=OFF builds every file on its own (quicker when rebuilding one file).
option(GLIMMET_UNITY_BUILD "Compile libraries and test programs in batches of files" ON)
# Trees built whole, once (the test, sanitizer and check trees of scripts/test,
# scripts/test-sanitizers and scripts/compile-check), pass 32: a fourth less processor time
# than 8, the headers and the templates they share made once per batch. Every name clash
# of eight-file batches is one of 32-file batches too, which start where four of them do.
set(GLIMMET_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch of a unity build")
# A test file is mostly the headers it shares with its neighbours, so test programs
# compile in larger batches: parsing, not code generation, is what they cost.
set(GLIMMET_TEST_UNITY_BATCH_SIZE 32 CACHE STRING "Files per batch of a test program's unity build")
function(glimmet_unity_build target)
  cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
  if(NOT ARG_BATCH_SIZE)
    set(ARG_BATCH_SIZE ${GLIMMET_UNITY_BATCH_SIZE})
  endif()
  if(GLIMMET_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH_SIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# A static library over sources, or an INTERFACE one while they hold no .cpp (an area
# that so far only declares interfaces, or has no files at all).
function(glimmet_library_from name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS" ${ARGN})
  set(cpp_sources ${ARG_SOURCES})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    add_library(${name} INTERFACE ${ARG_SOURCES})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  glimmet_precompile_headers(${name} ${GLIMMET_PCH_HEADERS})
  glimmet_unity_build(${name})
endfunction()

# The headless library of an area: every source below folder except its ui/ subfolders.
function(glimmet_area_library name folder)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;EXCLUDE" ${ARGN})
  glimmet_gather_sources(sources ${folder} EXCLUDE ${ARG_EXCLUDE})
  glimmet_library_from(${name} SOURCES ${sources} PUBLIC_LIBS ${ARG_PUBLIC_LIBS})
endfunction()

# The widget library of an area: the sources in every ui/ subfolder below folder (the
# area's folder), made only when there are some. It sits on the shared widgets
# (glimmet_ui) and Qt Widgets; PUBLIC_LIBS names the area's own library. UI_LIBS names
# the ui libraries of areas below, linked only where they exist, so an area may gain
# views later.
function(glimmet_area_ui_library name folder)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;UI_LIBS" ${ARGN})
  file(GLOB_RECURSE relative CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.cpp ${folder}/*.h)
  list(FILTER relative INCLUDE REGEX "(^|/)ui/")
  if(NOT relative)
    return()
  endif()
  list(TRANSFORM relative PREPEND ${folder}/ OUTPUT_VARIABLE sources)
  set(ui_libs)
  foreach(lib IN LISTS ARG_UI_LIBS)
    list(APPEND ui_libs $<TARGET_NAME_IF_EXISTS:${lib}>)
  endforeach()
  glimmet_library_from(${name} SOURCES ${sources}
    PUBLIC_LIBS ${ARG_PUBLIC_LIBS} ${ui_libs} glimmet_ui Qt6::Widgets)
endfunction()

# Adds one area of the dependency graph. A folder with its own CMakeLists.txt builds
# itself; a folder without one becomes glimmet_<area> over LIBS and, when it has ui/
# subfolders with sources, glimmet_<area>_ui over UI_LIBS; a missing folder adds nothing.
# So a new area needs only its folder, and its own CMakeLists.txt once it needs more.
function(glimmet_add_area area)
  cmake_parse_arguments(ARG "" "" "LIBS;UI_LIBS" ${ARGN})
  set(folder ${CMAKE_SOURCE_DIR}/${area})
  if(EXISTS ${folder}/CMakeLists.txt)
    add_subdirectory(${folder} ${CMAKE_BINARY_DIR}/${area})
  elseif(IS_DIRECTORY ${folder})
    glimmet_area_library(glimmet_${area} ${folder} PUBLIC_LIBS ${ARG_LIBS})
    glimmet_area_ui_library(glimmet_${area}_ui ${folder} PUBLIC_LIBS glimmet_${area} UI_LIBS ${ARG_UI_LIBS})
  endif()
endfunction()

# The fixtures folder, the resources and the source tree, compiled into a test or fuzz
# program so that it also runs by hand. Sets out to the generated source.
function(glimmet_test_paths out name folder)
  set(paths_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp)
  file(WRITE ${paths_file}.in
    "extern const char *const glimmetTestDataDir = \"${CMAKE_CURRENT_SOURCE_DIR}/${folder}\";\n"
    "extern const char *const glimmetResourcesDir = \"${CMAKE_SOURCE_DIR}/resources\";\n"
    "extern const char *const glimmetSourceDir = \"${CMAKE_SOURCE_DIR}\";\n")
  configure_file(${paths_file}.in ${paths_file} COPYONLY)
  set(${out} ${paths_file} PARENT_SCOPE)
endfunction()

# The test programs' own code compiles without optimisation: it is a thin layer over the
# libraries, which keep theirs, and GoogleTest's templates compile in a third of the time.
# The option must match between the support library and the programs sharing its
# precompiled header.
set(GLIMMET_TEST_CODE_OPTIONS -O0 CACHE STRING "Compiler options of the test programs' own code")

# One GoogleTest program per test folder; every *.cpp in it is part of the program.
function(glimmet_test_folder name folder)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  glimmet_test_paths(paths_file ${name} ${folder})
  add_executable(${name} ${sources} ${paths_file})
  target_link_libraries(${name} PRIVATE glimmet_test_support ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${GLIMMET_TEST_CODE_OPTIONS})
  # One precompiled header for every test program: one per program filled the disk.
  if(GLIMMET_COMPILE_CHECK)
    glimmet_precompile_headers(${name} ${GLIMMET_TEST_PCH_HEADERS})
  else()
    target_precompile_headers(${name} REUSE_FROM glimmet_test_support)
  endif()
  glimmet_unity_build(${name} BATCH_SIZE ${GLIMMET_TEST_UNITY_BATCH_SIZE})
  set(properties)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  # Tests that must not run beside one another (ctest's -j still runs the rest).
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  if(properties)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}." PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}.")
  endif()
endfunction()

# A libFuzzer program over one fuzz target (tests/support/FuzzTarget.h), and its run as
# the test <name> (label "fuzz") for GLIMMET_FUZZ_SECONDS. Only clang builds with
# GLIMMET_BUILD_FUZZERS make them. The run starts from the target's kept inputs (the
# "seeds" and "crashes" below CORPUS, a folder relative to this one) and the inputs of
# earlier runs in the build tree, cut to MAX_LEN bytes (64 KiB unless a target's deep or
# large inputs need more; the test programs replay kept inputs whole), with the words of
# DICT (a libFuzzer dictionary, relative to this folder) when given; an input that fails
# is written to fuzz-findings/<name>/ in the build tree.
function(glimmet_fuzz_target name source)
  cmake_parse_arguments(ARG "" "CORPUS;MAX_LEN;DICT" "LIBS" ${ARGN})
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 65536)
  endif()
  glimmet_test_paths(paths_file ${name} ${ARG_CORPUS})
  add_executable(${name} ${source} ${CMAKE_SOURCE_DIR}/tests/support/FuzzMain.cpp ${paths_file})
  target_compile_definitions(${name} PRIVATE GLIMMET_LIBFUZZER)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} glimmet_platform_gui Qt6::Gui)

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${name})
  set(findings ${CMAKE_BINARY_DIR}/fuzz-findings/${name}/)
  file(MAKE_DIRECTORY ${corpus} ${findings})
  set(kept)
  foreach(part seeds crashes)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS}/${part})
      list(APPEND kept ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS}/${part})
    endif()
  endforeach()
  # A dictionary lends the fuzzer the format's own words (keys, edge numbers).
  set(dictionary)
  if(ARG_DICT)
    set(dictionary -dict=${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT})
  endif()
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${GLIMMET_FUZZ_SECONDS} -timeout=60 -max_len=${ARG_MAX_LEN}
    -print_final_stats=1 -artifact_prefix=${findings} ${dictionary} ${corpus} ${kept})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
