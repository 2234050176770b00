# pellora_widget_headers(file): writes to file the names of every header the
# installed QtWidgets and QtPrintSupport modules ship (QLabel, qlabel.h, ...),
# one a line, leaving out the few they only forward from a module the base
# may use (QtWidgets/qaction.h includes QtGui's QAction). The layer check
# reads it, so no list of widget headers is kept by hand.
function(pellora_widget_headers file)
  set(lower "")
  foreach(module Core Gui Sql SerialPort)
    pellora_module_headers(${module} names)
    list(APPEND lower ${names})
  endforeach()
  set(widget_names "")
  foreach(module Widgets PrintSupport)
    pellora_module_headers(${module} names)
    if(NOT names)
      message(FATAL_ERROR "No headers found for Qt6::${module}: the layer check needs them")
    endif()
    foreach(name ${names})
      if(NOT name IN_LIST lower)
        list(APPEND widget_names ${name})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES widget_names)
  list(SORT widget_names)
  list(JOIN widget_names "\n" text)
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}\n" @ONLY)
endfunction()

# The header names in the include folder of Qt6::<module> (the folder named
# Qt<module>, without what lies in its subfolders).
function(pellora_module_headers module out)
  get_target_property(folders Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
  set(names "")
  foreach(folder ${folders})
    if(folder MATCHES "/Qt${module}$" AND IS_DIRECTORY "${folder}")
      file(GLOB headers LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
      list(APPEND names ${headers})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
