# The REST client and its catalogue groups: requests, errors and answers.
target_sources(parlevo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ApiCatalogue.h
  ${CMAKE_CURRENT_LIST_DIR}/ApiClient.h ${CMAKE_CURRENT_LIST_DIR}/ApiClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ApiError.h ${CMAKE_CURRENT_LIST_DIR}/ApiError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ApiRequest.h ${CMAKE_CURRENT_LIST_DIR}/ApiRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AuthApi.h ${CMAKE_CURRENT_LIST_DIR}/AuthApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AuthResponse.h ${CMAKE_CURRENT_LIST_DIR}/AuthResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChannelVoiceApi.h ${CMAKE_CURRENT_LIST_DIR}/ChannelVoiceApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConversationApi.h ${CMAKE_CURRENT_LIST_DIR}/ConversationApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FriendsApi.h ${CMAKE_CURRENT_LIST_DIR}/FriendsApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InviteApi.h ${CMAKE_CURRENT_LIST_DIR}/InviteApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LegalDocument.h ${CMAKE_CURRENT_LIST_DIR}/LegalDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkPreviewApi.h ${CMAKE_CURRENT_LIST_DIR}/LinkPreviewApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageApi.h ${CMAKE_CURRENT_LIST_DIR}/MessageApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationApi.h ${CMAKE_CURRENT_LIST_DIR}/NotificationApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReactionKey.h
  ${CMAKE_CURRENT_LIST_DIR}/ServerApi.h ${CMAKE_CURRENT_LIST_DIR}/ServerApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimelineRequests.h ${CMAKE_CURRENT_LIST_DIR}/TimelineRequests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserApi.h ${CMAKE_CURRENT_LIST_DIR}/UserApi.cpp)
