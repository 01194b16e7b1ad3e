# The permission vocabulary, the checks every gated action asks, role order
# and the member list's grouping: pure functions over the typed records.
target_sources(parlevo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MemberGroups.h ${CMAKE_CURRENT_LIST_DIR}/MemberGroups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PermissionChecks.h ${CMAKE_CURRENT_LIST_DIR}/PermissionChecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PermissionNames.h ${CMAKE_CURRENT_LIST_DIR}/PermissionNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoleOrder.h ${CMAKE_CURRENT_LIST_DIR}/RoleOrder.cpp)
