# The live hub connection: protocol, connection, client, typed event dispatch and its observable state.
target_sources(parlevo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HubClient.h ${CMAKE_CURRENT_LIST_DIR}/HubClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HubConnection.h ${CMAKE_CURRENT_LIST_DIR}/HubConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HubControl.h
  ${CMAKE_CURRENT_LIST_DIR}/HubEventDispatcher.h ${CMAKE_CURRENT_LIST_DIR}/HubEventDispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HubEvents.h ${CMAKE_CURRENT_LIST_DIR}/HubEvents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HubLatencyIndicator.h ${CMAKE_CURRENT_LIST_DIR}/HubLatencyIndicator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HubProtocol.h ${CMAKE_CURRENT_LIST_DIR}/HubProtocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RealtimeStore.h ${CMAKE_CURRENT_LIST_DIR}/RealtimeStore.cpp)
