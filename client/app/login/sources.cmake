# The sign-in and registration screen.
target_sources(parlevo_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LoginFieldRules.h ${CMAKE_CURRENT_LIST_DIR}/LoginFieldRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoginForm.h ${CMAKE_CURRENT_LIST_DIR}/LoginForm.cpp)
# The card shows the build's version; only this file needs it, so a version
# bump recompiles nothing else.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/LoginForm.cpp APPEND
  PROPERTY COMPILE_DEFINITIONS PARLEVO_VERSION="${PROJECT_VERSION}")
qt_target_qml_sources(parlevo_app
  QML_FILES
    login/qml/LoginScreen.qml
    login/qml/LegalDocumentDialog.qml
    login/qml/LinkButton.qml
    login/qml/LoginField.qml)
