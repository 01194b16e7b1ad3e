# The application shell: what the window shows around every screen.
target_sources(parlevo_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationRoot.h ${CMAKE_CURRENT_LIST_DIR}/ApplicationRoot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionBanner.h ${CMAKE_CURRENT_LIST_DIR}/ConnectionBanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartupParameters.h ${CMAKE_CURRENT_LIST_DIR}/StartupParameters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowDragTracker.h ${CMAKE_CURRENT_LIST_DIR}/WindowDragTracker.cpp)
qt_target_qml_sources(parlevo_app
  QML_FILES
    shell/qml/ConnectionBanner.qml
    shell/qml/DesktopTitleBar.qml
    shell/qml/ScreenLoader.qml
    shell/qml/ToastStack.qml
    shell/qml/WindowButton.qml)
# Qt's generated type registration includes QML_ELEMENT headers by name.
target_include_directories(parlevo_app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
