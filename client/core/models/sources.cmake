# Shared list-model machinery: merging keyed records as row operations.
target_sources(parlevo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/KeyedListModel.h)
