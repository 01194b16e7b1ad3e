# Typed records of what the service returns: one value type per entity, each
# read by one validating fromJson (and written by toJson where it is sent).
target_sources(parlevo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RecordFields.h ${CMAKE_CURRENT_LIST_DIR}/RecordFields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConversationRecords.h ${CMAKE_CURRENT_LIST_DIR}/ConversationRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageRecords.h ${CMAKE_CURRENT_LIST_DIR}/MessageRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationRecords.h ${CMAKE_CURRENT_LIST_DIR}/NotificationRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReadStateRecords.h ${CMAKE_CURRENT_LIST_DIR}/ReadStateRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerRecords.h ${CMAKE_CURRENT_LIST_DIR}/ServerRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserRecords.h ${CMAKE_CURRENT_LIST_DIR}/UserRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoiceRecords.h ${CMAKE_CURRENT_LIST_DIR}/VoiceRecords.cpp)
