# Emoji: which font fontconfig chooses for them (Platform/EmojiFont), named after the text font.
pkg_check_modules(BRIMWELL_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(brimwell_core PUBLIC PkgConfig::BRIMWELL_FONTCONFIG)
