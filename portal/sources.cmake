list(APPEND VELMORA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/portal_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/publisher_hosts.cpp)
