# The desktop entry (it also registers the "brimwell:" URL scheme) and the application icon.
install(FILES ${CMAKE_SOURCE_DIR}/data/brimwell.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/brimwell.svg DESTINATION share/icons/hicolor/scalable/apps)
