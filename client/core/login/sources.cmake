# The sign-in and registration screen.
target_sources(parlevo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LoginForm.h ${CMAKE_CURRENT_LIST_DIR}/LoginForm.cpp)
qt_target_qml_sources(parlevo_core
  QML_FILES login/qml/LoginScreen.qml)
