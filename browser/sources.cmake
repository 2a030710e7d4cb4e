list(APPEND VELMORA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/custom_occ_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/external_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imp_idispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_explorer.cpp)
