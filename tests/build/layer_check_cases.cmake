# Runs the layer check on small trees of one include each and fails when it
# lets a wrong include through or refuses a right one.
#   cmake -D CHECK=.../CheckLayers.cmake -D WIDGET_HEADERS=... -D WORK=folder -P this
cmake_minimum_required(VERSION 3.25)

# folder of the file, the include line, whether the check must refuse it
set(cases
  "src/base|#include <QtWidgets/QLabel>|refused"
  "src/base|#include <QtWidgets>|refused"
  "src/base|#include <QSizePolicy>|refused"
  "src/base|#include <qwidget.h>|refused"
  "src/base|#  include \"QtWidgets/qlabel.h\"|refused"
  "src/base|#include <QtPrintSupport/QPrinter>|refused"
  "src/base|#include <QPageSetupDialog>|refused"
  "tools|#include <QPushButton>|refused"
  "src/base|#include \"widgets/app/form_controls.h\"|refused"
  "src/widgets|#include \"shell/commands.h\"|refused"
  "src/base|#include <QString>|accepted"
  "src/base|#include <QAction>|accepted"
  "src/base|#include <QPageLayout>|accepted"
  "src/base|#include \"base/app/notice.h\"|accepted"
  "src/widgets|#include <QLabel>|accepted"
  "src/widgets|#include <QtPrintSupport/QPrinter>|accepted"
  "src/shell|#include \"shell/ribbon.h\"|accepted")

set(wrong "")
set(number 0)
foreach(entry ${cases})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 folder)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  math(EXPR number "${number} + 1")
  set(tree ${WORK}/case${number})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree}/src/base ${tree}/src/widgets ${tree}/src/shell ${tree}/tools)
  file(WRITE ${tree}/${folder}/file.h "#pragma once\n\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -D SRC=${tree}/src -D TOOLS=${tree}/tools
                          -D WIDGET_HEADERS=${WIDGET_HEADERS} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE said)
  if(rc EQUAL 0)
    set(got accepted)
  elseif(said MATCHES "A layer includes one above it")
    set(got refused)
  else()
    set(got "failed (${said})")
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND wrong "${folder}: ${line}: ${got}, expected ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "The layer check is wrong for:\n  ${text}")
endif()
