# bc_subsystem(<name> [DEPS targets...])
#   One static library per src/<name>/ folder, built from every .cpp below it
#   except those in module/ folders (see bc_engine_module).
function(bc_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/module/[^/]*[.]cpp$")
  add_library(bc_${name} STATIC ${sources})
  target_include_directories(bc_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(bc_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# bc_test(<subsystem> [DEPS targets...] [LABELS labels...])
#   One GoogleTest program per tests/<subsystem>/ folder, registered with ctest.
function(bc_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  if(BC_ONLY AND NOT name IN_LIST BC_ONLY)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES LABELS "${name};${ARG_LABELS}"
    ENVIRONMENT "BC_SOURCE_DIR=${CMAKE_SOURCE_DIR};BC_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# bc_bench(<name> SOURCES... DEPS...)
function(bc_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
endfunction()

# The folder engine modules are built into: beside the player, where the
# engine looks for them (programs elsewhere in the build tree fall back to it).
set(BC_MODULE_DIR ${CMAKE_BINARY_DIR}/apps/bramblecrest)

# bc_engine_module(<name> SOURCES... DEPS... [FOR subsystem-target])
#   A shared library the engine opens with dlopen when it first needs it
#   (src/engine/modules), so its dependencies are not loaded at start. It is
#   linked with no engine code: it sees only the interface its factory returns.
#   Whatever links the FOR target gets the module built with it.
function(bc_engine_module name)
  cmake_parse_arguments(ARG "" "FOR" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${BC_MODULE_DIR}
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  # Every symbol resolved when it is linked: one taken from the engine would fail only at dlopen.
  target_link_options(${name} PRIVATE -Wl,-z,defs)
  if(ARG_FOR)
    add_dependencies(${ARG_FOR} ${name})
  endif()
endfunction()
