list(APPEND VELMORA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/browser_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/self_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uninstall.cpp)
