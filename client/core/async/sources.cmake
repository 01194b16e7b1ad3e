# The one async toolkit: single-flight, deferred results, cancellation,
# fire-and-forget, and per-turn coalescing of bursts.
target_sources(parlevo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CancelSignal.h
  ${CMAKE_CURRENT_LIST_DIR}/Deferred.h
  ${CMAKE_CURRENT_LIST_DIR}/Fetched.h
  ${CMAKE_CURRENT_LIST_DIR}/FireAndForget.h ${CMAKE_CURRENT_LIST_DIR}/FireAndForget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleFlight.h
  ${CMAKE_CURRENT_LIST_DIR}/TurnCoalescer.h)
