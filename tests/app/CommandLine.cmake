# The program's command line: exit statuses and texts of --help, --version and bad arguments
# (with no display at all, as they must work in a terminal), and a picture given to open.
# Called by ctest with -DPROGRAM, -DPICTURES (test pictures) and -DVERSION.
foreach(var PROGRAM PICTURES VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REAL_PATH "${PICTURES}" PICTURES)
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" pictures_regex "${PICTURES}")

# expect(STATUS n [WINDOW] [OUT regex] [ERR regex] [ARGS ...]): WINDOW runs the window offscreen
# until it has started (SCOPEBENCH_QUIT_AFTER_START); without it no display is available.
function(expect)
  cmake_parse_arguments(E "WINDOW" "STATUS;OUT;ERR" "ARGS" ${ARGN})
  if(E_WINDOW)
    set(env QT_QPA_PLATFORM=offscreen SCOPEBENCH_QUIT_AFTER_START=1)
  else()
    set(env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM} ${E_ARGS}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(problems)
  if(NOT status STREQUAL E_STATUS)
    list(APPEND problems "status ${status}, expected ${E_STATUS}")
  endif()
  if(DEFINED E_OUT AND NOT out MATCHES "${E_OUT}")
    list(APPEND problems "standard output does not match '${E_OUT}'")
  endif()
  if(DEFINED E_ERR AND NOT err MATCHES "${E_ERR}")
    list(APPEND problems "standard error does not match '${E_ERR}'")
  endif()
  # Under the sanitizers a report also ends the program with status 1, which some cases expect.
  if(err MATCHES "ERROR: [A-Za-z]+Sanitizer|runtime error:")
    list(APPEND problems "a sanitizer report")
  endif()
  list(JOIN E_ARGS " " command)
  if(problems)
    message(SEND_ERROR "scopebench ${command}: ${problems}\n--- stdout:\n${out}--- stderr:\n${err}")
  else()
    message(STATUS "ok: scopebench ${command}")
  endif()
endfunction()

string(REPLACE "." "\\." version "${VERSION}")
expect(STATUS 0 OUT "^Использование: scopebench \\[ПАРАМЕТР\\] \\[ФАЙЛ\\]\n.*--version" ARGS --help)
expect(STATUS 0 OUT "^Использование: scopebench" ARGS -h)
expect(STATUS 0 OUT "^scopebench ${version}\n$" ARGS --version)
expect(STATUS 2 ERR "неизвестный параметр «--frobnicate»" ARGS --frobnicate)
expect(STATUS 2 ERR "неизвестный параметр «-x»" ARGS -x ${PICTURES}/Small.jpg)
expect(STATUS 2 ERR "лишний: «${pictures_regex}/Small\\.bmp»" ARGS ${PICTURES}/Small.jpg ${PICTURES}/Small.bmp)

# The picture shown is the one given, in place of the default one (800 x 480).
expect(STATUS 0 WINDOW OUT "Картинка 800 x 480")
expect(STATUS 0 WINDOW OUT "Картинка 40 x 30" ARGS ${PICTURES}/Small.jpg)
expect(STATUS 0 WINDOW OUT "Картинка 24 x 16" ARGS ${PICTURES}/Small.bmp)
# A file that cannot be opened is named in the error, and the default picture stays.
expect(STATUS 1 WINDOW OUT "Картинка 800 x 480" ERR "НЕ НАЙДЕН ФАЙЛ.*${pictures_regex}/Missing\\.jpg"
  ARGS ${PICTURES}/Missing.jpg)
expect(STATUS 1 WINDOW OUT "Картинка 800 x 480" ERR "scopebench: " ARGS ${PICTURES}/NotAPicture.jpg)

# A design opens with its picture and its indicator; one whose picture is gone opens on the
# default picture after a message; a bad one is refused naming file and key, and nothing changes.
expect(STATUS 0 WINDOW OUT "Картинка 40 x 30\nИндикатор line в 3, 4\n" ARGS ${PICTURES}/Small.scope)
expect(STATUS 0 WINDOW OUT "Картинка 800 x 480\nИндикатор ring в 3, 4\n" ERR "Gone\\.jpg"
  ARGS ${PICTURES}/LostPicture.scope)
expect(STATUS 1 WINDOW OUT "^Картинка 800 x 480\n$" ERR "BadMode\\.scope.*indicator\\.mode"
  ARGS ${PICTURES}/BadMode.scope)
