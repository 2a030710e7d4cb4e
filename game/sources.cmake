list(APPEND VELMORA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frame_sizing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boss_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hotkey_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_dialog.cpp)
