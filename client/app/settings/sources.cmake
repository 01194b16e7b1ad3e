# The application settings' rules.
target_sources(parlevo_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AutostartSwitch.h ${CMAKE_CURRENT_LIST_DIR}/AutostartSwitch.cpp)
# Qt's generated type registration includes QML_ELEMENT headers by name.
target_include_directories(parlevo_app PRIVATE ${CMAKE_CURRENT_LIST_DIR})
