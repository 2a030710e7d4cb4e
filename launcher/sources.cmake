list(APPEND VELMORA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/browser_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_start_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quorvel_dlg.cpp)
