# Flags every target carries: the program's narrow strings are CP932, integer
# overflow wraps, floats are never contracted into FMA.
set(MOORVALE_FLAGS -fwrapv -ffp-contract=off -fno-strict-aliasing -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND MOORVALE_FLAGS -fexec-charset=CP932)
else()
  # clang knows only UTF-8 as the execution charset: such builds (fuzzing)
  # carry UTF-8 message literals, which no parser's behaviour depends on.
  message(STATUS "moorvale: ${CMAKE_CXX_COMPILER_ID} build without -fexec-charset=CP932")
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${MOORVALE_FLAGS}>")

if(MOORVALE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(MOORVALE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# One include root: every include names its file from the repository root.
include_directories(${CMAKE_SOURCE_DIR})

# moorvale_gtest(TARGET): registers a GoogleTest executable's tests with CTest,
# run headless and told where the sources, the programs and Python are.
# The discovered tests' properties pass through a flattened list, which would
# split a multi-variable ENVIRONMENT, so it is set once the tests are known.
# Tests get their own XDG_RUNTIME_DIR (lock files, sockets), so nothing is left in /tmp.
set(MOORVALE_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${MOORVALE_TEST_RUNTIME_DIR})
function(moorvale_gtest target)
  gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
  set(env "MOORVALE_PLATFORM=headless;XDG_RUNTIME_DIR=${MOORVALE_TEST_RUNTIME_DIR};MOORVALE_SOURCE_DIR=${CMAKE_SOURCE_DIR};MOORVALE_BIN_DIR=${CMAKE_BINARY_DIR}/bin;MOORVALE_PYTHON=${MOORVALE_PYTHON}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}_env.cmake
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${target}_env.cmake)
endfunction()

# moorvale_library(NAME [DEPS lib...])
# A static library made of every .cpp below the calling folder, except tests
# (*_test.cpp), fuzz targets (*_fuzz.cpp) and sources under a "main" file.
# Tests beside the code form one GoogleTest executable, NAME_tests.
function(moorvale_library name)
  cmake_parse_arguments(ML "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(srcs)
  set(tests)
  foreach(f ${all})
    set(skip FALSE)
    # Patterns match the path below the library's folder, so the checkout's own location never matters.
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    foreach(ex ${ML_EXCLUDE})
      if("/${rel}" MATCHES "${ex}")
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
    elseif(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    elseif(f MATCHES "_fuzz\\.cpp$")
    else()
      list(APPEND srcs ${f})
    endif()
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${ML_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ML_DEPS})
  endif()
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ML_TEST_DEPS} moorvale_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    moorvale_gtest(${name}_tests)
  endif()
endfunction()

# moorvale_fuzzer(NAME SOURCE DEPS...): a libFuzzer target, built only with MOORVALE_FUZZ.
function(moorvale_fuzzer name source)
  if(MOORVALE_FUZZ)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARGN})
  endif()
endfunction()
