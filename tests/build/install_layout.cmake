# Installs the build into a fresh prefix and checks the layout a desktop and
# a user rely on: the start command, the program folder with its help and
# tools, the menu entry and its icon.
#   cmake -D BUILD=build-folder -D WORK=folder -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${said}")
endif()

set(wrong "")
foreach(file lib/pellora/Pellora lib/pellora/make_db lib/pellora/help/Overview.htm
             share/icons/hicolor/scalable/apps/pellora.svg share/applications/pellora.desktop)
  if(NOT EXISTS ${prefix}/${file})
    list(APPEND wrong "missing ${file}")
  endif()
endforeach()

if(NOT IS_SYMLINK ${prefix}/bin/pellora)
  list(APPEND wrong "bin/pellora is no link")
else()
  file(REAL_PATH ${prefix}/bin/pellora started)
  file(REAL_PATH ${prefix}/lib/pellora/Pellora program)
  if(NOT started STREQUAL program)
    list(APPEND wrong "bin/pellora starts ${started}")
  endif()
endif()

file(STRINGS ${prefix}/share/applications/pellora.desktop entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Pellora" "Exec=\"${prefix}/bin/pellora\"" "Icon=pellora")
  if(NOT line IN_LIST entry)
    list(APPEND wrong "the .desktop entry lacks ${line}")
  endif()
endforeach()

# The tool beside the program runs and says where the program keeps sms.mdb.
execute_process(COMMAND ${prefix}/lib/pellora/make_db RESULT_VARIABLE rc ERROR_VARIABLE said OUTPUT_QUIET)
if(NOT rc EQUAL 2 OR NOT said MATCHES "usage: make_db PATH.*sms.mdb")
  list(APPEND wrong "make_db answers ${rc}: ${said}")
endif()

file(REMOVE_RECURSE ${WORK})
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "The installed layout is wrong:\n  ${text}")
endif()
