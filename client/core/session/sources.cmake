# Who is signed in and how the session is stored, refreshed, handed off and ended.
target_sources(parlevo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CredentialStore.h
  ${CMAKE_CURRENT_LIST_DIR}/FallbackCredentialStore.h ${CMAKE_CURRENT_LIST_DIR}/FallbackCredentialStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileCredentialStore.h ${CMAKE_CURRENT_LIST_DIR}/FileCredentialStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandoffExchange.h ${CMAKE_CURRENT_LIST_DIR}/HandoffExchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeychainCredentialStore.h ${CMAKE_CURRENT_LIST_DIR}/KeychainCredentialStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogoutSequence.h ${CMAKE_CURRENT_LIST_DIR}/LogoutSequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionStore.h ${CMAKE_CURRENT_LIST_DIR}/SessionStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoredSession.h ${CMAKE_CURRENT_LIST_DIR}/StoredSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TokenExpiry.h ${CMAKE_CURRENT_LIST_DIR}/TokenExpiry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowSessionStorage.h ${CMAKE_CURRENT_LIST_DIR}/WindowSessionStorage.cpp)
