# What `cmake --install` lays out under the prefix (the FHS), and what the Debian package holds:
#   bin/pictora, bin/pictora-cli
#   share/pictora/                 the help texts (Chinese and English)
#   share/applications/            the desktop entry
#   share/metainfo/                the AppStream description, with the screenshots
#   share/icons/hicolor/*/apps/    the icon at 16 to 512 pixels and scalable
#   share/man/man1/                pictora.1 and pictora-cli.1
#   share/bash-completion, share/zsh/vendor-completions, share/fish/vendor_completions.d
#   share/doc/pictora/             copyright (the licence), THIRD-PARTY, the change log

set(PICTORA_APP_ID org.example.pictora)
set(PICTORA_HOMEPAGE "https://pictora.example.org" CACHE STRING "The project's home page, named by the AppStream file")
set(PICTORA_SCREENSHOT_URL "${PICTORA_HOMEPAGE}/screenshots" CACHE STRING
    "Where the pictures of docs/ are published, for the AppStream file's screenshots")

install(TARGETS pictora pictora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/ReadMe.txt ${PROJECT_SOURCE_DIR}/data/ReadMe.en.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pictora)
install(FILES ${PROJECT_SOURCE_DIR}/data/${PICTORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${PROJECT_SOURCE_DIR}/data/${PICTORA_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/data/${PICTORA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/${PICTORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons of every size are drawn from the one scalable picture (made by scripts/make_icon.py).
find_program(PICTORA_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_files)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(icon ${PROJECT_BINARY_DIR}/data/icons/${size}x${size}/pictora.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/data/icons/${size}x${size}
    COMMAND ${PICTORA_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${PROJECT_SOURCE_DIR}/data/pictora.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/data/pictora.svg
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/pictora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages, compressed as Debian ships them (-n: no name or time stamp inside).
find_program(PICTORA_GZIP gzip REQUIRED)
set(man_files)
foreach(page pictora.1 pictora-cli.1)
  set(man ${PROJECT_BINARY_DIR}/data/man/${page}.gz)
  add_custom_command(OUTPUT ${man}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/data/man
    COMMAND ${PICTORA_GZIP} -n -9 -c ${PROJECT_SOURCE_DIR}/data/man/${page} > ${man}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/man/${page}
    COMMENT "Compressing ${page}")
  list(APPEND man_files ${man})
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The package's change log, compressed as Debian keeps it.
set(changelog ${PROJECT_BINARY_DIR}/data/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${PICTORA_GZIP} -n -9 -c ${PROJECT_SOURCE_DIR}/data/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  COMMENT "Compressing the change log")
add_custom_target(pictora_data ALL DEPENDS ${icon_files} ${man_files} ${changelog})

install(FILES ${PROJECT_SOURCE_DIR}/data/completions/pictora-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pictora-cli)
install(FILES ${PROJECT_SOURCE_DIR}/data/completions/_pictora-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${PROJECT_SOURCE_DIR}/data/completions/pictora-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PROJECT_SOURCE_DIR}/THIRD-PARTY ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pictora)
