# Shared target conventions: warnings as errors for our own code, C++20,
# precompiled Qt headers for the larger libraries, and one static library +
# QML module per subsystem.

set(PARLEVO_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray>
  <QtCore/QHash> <QtCore/QList> <QtCore/QJsonObject> <QtCore/QJsonArray>
  <QtCore/QJsonDocument> <QtCore/QJsonValue> <QtCore/QLoggingCategory>
  <QtCore/QUrl> <QtCore/QVariant> <optional> <memory> <functional>)

function(parlevo_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
  target_compile_definitions(${target} PRIVATE
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH)
  parlevo_export_headers(${target} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# A target's headers are included by their path from the checkout's root
# ("client/core/api/ApiClient.h"), but only the target's own folder is on its
# include path: each target gets a private tree holding a link to that one
# folder. A file that includes a header of a module it does not link fails to
# compile, so the layering is checked by the build, not by review.
function(parlevo_export_headers target folder)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
  set(tree ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${tree}/${relative} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${folder} ${tree}/${relative} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${tree})
endfunction()

# A precompiled header costs about as much as two of our translation units,
# so only libraries with enough sources of their own get one; tests and
# executables (one or two sources each) build faster without.
set(PARLEVO_PCH_MIN_SOURCES 8)
function(parlevo_precompile_if_large target)
  set(cpp ${ARGN})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  list(LENGTH cpp count)
  if(count GREATER_EQUAL PARLEVO_PCH_MIN_SOURCES)
    target_precompile_headers(${target} PRIVATE ${PARLEVO_PCH_HEADERS})
  endif()
endfunction()

# parlevo_add_module(<target> URI <uri> [SOURCES ...] [QML_FILES ...]
#                    [RESOURCES ...] [LIBS ...])
# A static library with its QML module. QML files live in <folder>/qml/.
function(parlevo_add_module target)
  cmake_parse_arguments(ARG "" "URI" "SOURCES;QML_FILES;RESOURCES;LIBS" ${ARGN})
  qt_add_library(${target} STATIC)
  set(extra)
  if(ARG_QML_FILES)
    list(APPEND extra QML_FILES ${ARG_QML_FILES})
  endif()
  if(ARG_RESOURCES)
    list(APPEND extra RESOURCES ${ARG_RESOURCES})
  endif()
  string(REPLACE "." "/" uri_path "${ARG_URI}")
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    RESOURCE_PREFIX /qt/qml
    SOURCES ${ARG_SOURCES}
    # Every module builds on Qt Quick; tooling needs to know its types.
    DEPENDENCIES QtQuick
    ${extra})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Qml Qt6::Quick QCoro6::Core ${ARG_LIBS})
  parlevo_target_defaults(${target})
  parlevo_precompile_if_large(${target} ${ARG_SOURCES})
  # Generated registration and plugin sources are Qt's, not ours.
  if(TARGET ${target}plugin)
    target_compile_options(${target}plugin PRIVATE -w)
  endif()
endfunction()

# parlevo_add_library(<target> SOURCES ... [LIBS ...]): plain static library.
function(parlevo_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  qt_add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC Qt6::Core QCoro6::Core ${ARG_LIBS})
  parlevo_target_defaults(${target})
  parlevo_precompile_if_large(${target} ${ARG_SOURCES})
endfunction()

# parlevo_add_test(<name> SOURCES ... [LIBS ...] [X11] [LABELS ...]
#                  [ENVIRONMENT ...] [TIMEOUT s])
# QtTest executable registered with CTest. Tests run headless on the
# offscreen platform unless X11 is given, in which case tools/test provides
# an Xvfb display.
function(parlevo_add_test name)
  cmake_parse_arguments(ARG "X11" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  qt_add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  parlevo_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(env ${ARG_ENVIRONMENT} "QT_QUICK_BACKEND=software" "QT_LOGGING_RULES=*.debug=false")
  if(ARG_X11)
    list(APPEND ARG_LABELS x11)
    list(APPEND env "QT_QPA_PLATFORM=xcb")
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # A program that skipped a case and failed none shows as skipped, never as
  # passed. The pattern reads QtTest's totals line rather than its "SKIP   :"
  # lines, because CTest lets a skip pattern win over a failure: a program
  # that skipped one case and failed another must still show as failed.
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "${env}"
    SKIP_REGULAR_EXPRESSION "Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped")
endfunction()
