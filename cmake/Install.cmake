# cmake --install (or the install target) lays Pellora out as Linux programs
# are: the program folder PELLORA_INSTALL_APPDIR (lib/pellora) holds the
# program, its help pages and the tools it needs beside it; bin/pellora
# starts it; the desktop's menu finds it through its .desktop entry and icon.
# An installed program cannot write its own folder, so its application folder
# (sms.mdb, the log, the journal) is $XDG_DATA_HOME/Pellora.
include(GNUInstallDirs)
set(PELLORA_INSTALL_APPDIR "lib/pellora" CACHE STRING "Pellora's program folder, under the install prefix")

# The programs of the program folder: Pellora, its workbook reader and the
# tools it needs beside it.
install(TARGETS Pellora pellora_xls_reader make_db RUNTIME DESTINATION ${PELLORA_INSTALL_APPDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${PELLORA_INSTALL_APPDIR}/help)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/app.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME pellora.svg)

# The start command and the .desktop entry name the program where it is
# installed, which the prefix given at install time decides.
file(RELATIVE_PATH PELLORA_LINK_TARGET /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${PELLORA_INSTALL_APPDIR}/Pellora)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  message(STATUS \"Installing: \${bin}/pellora\")
  file(CREATE_LINK \"${PELLORA_LINK_TARGET}\" \"\${bin}/pellora\" SYMBOLIC)
  set(PELLORA_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pellora\")
  configure_file(\"${CMAKE_SOURCE_DIR}/resources/desktop/pellora.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/install/pellora.desktop\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/install/pellora.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")
