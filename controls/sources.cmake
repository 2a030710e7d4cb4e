list(APPEND VELMORA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/png_resource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layered_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/s_text.cpp)
