# One static library per layer, made of every .cpp directly in the layer's folder
# (subfolders such as cli/ or ui/ build their own targets). New files are picked up
# at the next configure, so adding a source file needs no edit here.
function(papyrel_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest program per layer, made of every .cpp in tests/<layer>/.
function(papyrel_layer_tests layer)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${layer}_tests ${sources})
  target_link_libraries(${layer}_tests PRIVATE ${layer} test_support ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${layer}_tests PRIVATE
    PAPYREL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    PAPYREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${layer}_tests DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT "LC_ALL=en_US.UTF-8")
endfunction()

# The Qt side of a layer: a static library made of every .cpp in <layer>/ui/,
# on top of the layer itself. Only ui/ folders and the desktop program use Qt,
# so Qt is looked for here, when the first of them asks for it.
macro(papyrel_find_qt)
  if(NOT Qt6Widgets_FOUND)
    find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
    set(CMAKE_AUTOMOC ON)
  endif()
endmacro()

function(papyrel_ui_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  papyrel_find_qt()
  set(CMAKE_AUTOMOC ON)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h")
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets)
endfunction()

# A GoogleTest program over real widgets, made of every .cpp in tests/<layer>/ui/.
# The widgets run on Qt's offscreen platform, so no display is needed; the
# suppressions file keeps the sanitizer run quiet about Qt's own leaks only.
function(papyrel_ui_tests layer)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  papyrel_find_qt()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/ui/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target ${layer}_ui_tests)
  add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/ui/qt_main.cpp)
  target_link_libraries(${target} PRIVATE ${layer}_ui test_support ${ARG_DEPS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    PAPYREL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    PAPYREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT
    "LC_ALL=en_US.UTF-8;QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/.ci/lsan-qt.supp")
endfunction()
