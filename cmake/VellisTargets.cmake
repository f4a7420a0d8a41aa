option(VELLIS_WARNINGS_AS_ERRORS "Fail the build on any warning in Vellis's own code" ON)
option(VELLIS_SANITIZE "Build Vellis's own code under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer" OFF)

# Settings for every target of our own, and only those: libraries built from third_party keep
# their own warnings and are never built with -Werror.
# Aggregates leave members with defaults out on purpose, so -Wmissing-field-initializers is off.
function(vellis_own_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  if(VELLIS_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VELLIS_SANITIZE)
    # A report aborts the process, so a test that hits undefined behaviour fails.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# One static library per layer: every .cpp under the given source folders belongs to it,
# so adding a file needs no CMake edit.
function(vellis_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.h
         ${PROJECT_SOURCE_DIR}/src/${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.(cpp|h|qrc)$")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # A layer that has no code yet still resolves as a dependency.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vellis_own_code(${name})
endfunction()

# Whether a target reaches Qt Gui or Widgets through its links, however indirectly.
function(_vellis_reaches_widgets out target)
  set(${out} FALSE PARENT_SCOPE)
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own_links ${target} LINK_LIBRARIES)
    list(APPEND links ${own_links})
  endif()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(link MATCHES "^Qt6?::(Widgets|Gui)")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${link})
      _vellis_reaches_widgets(found ${link})
      if(found)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# One GoogleTest executable per library, from the mirrored folders under tests/. Libraries without
# widgets (CORE) run under a QCoreApplication and may not link Qt Gui or Widgets; the others
# (WIDGETS) run under an offscreen QApplication.
function(vellis_test name)
  cmake_parse_arguments(ARG "CORE;WIDGETS" "" "DIRS;DEPS" ${ARGN})
  if(ARG_CORE EQUAL ARG_WIDGETS)
    message(FATAL_ERROR "vellis_test(${name}): say CORE or WIDGETS")
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/tests/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(ARG_CORE)
    target_link_libraries(${name} PRIVATE vellis_test_main_core ${ARG_DEPS})
    _vellis_reaches_widgets(widgets ${name})
    if(widgets)
      message(FATAL_ERROR "${name} tests a library without widgets, yet it links Qt Gui or Widgets")
    endif()
  else()
    target_link_libraries(${name} PRIVATE vellis_test_main_widgets ${ARG_DEPS})
  endif()
  vellis_own_code(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
