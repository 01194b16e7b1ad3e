# Interface language: catalogue, localiser, formats and the locale view QML reads.
target_sources(parlevo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LocaleFormatter.h ${CMAKE_CURRENT_LIST_DIR}/LocaleFormatter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocaleView.h ${CMAKE_CURRENT_LIST_DIR}/LocaleView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localizer.h ${CMAKE_CURRENT_LIST_DIR}/Localizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageCatalogue.h ${CMAKE_CURRENT_LIST_DIR}/MessageCatalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformTranslations.h ${CMAKE_CURRENT_LIST_DIR}/PlatformTranslations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiLocale.h ${CMAKE_CURRENT_LIST_DIR}/UiLocale.cpp)
# Qt's generated type registration includes QML_ELEMENT headers by name.
target_include_directories(parlevo_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
