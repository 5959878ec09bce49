# Installs a build tree into a fresh prefix and checks the layout a desktop system expects:
# programs alone in bin/, each with its manual page; data, desktop entry, file type, icons and
# metadata under share/ (the entry and metadata pass their validators); libraries with the
# project's prefix; and the installed program finds its default picture from there.
# Called by ctest with -DBUILD_DIR, -DWORK_DIR, -DCONFIG and -DPROGRAMS (comma-separated).
foreach(var BUILD_DIR WORK_DIR PROGRAMS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT CONFIG)
  set(CONFIG RelWithDebInfo)
endif()
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${result}): ${command}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(require_files)
  foreach(file ${ARGN})
    if(NOT EXISTS ${prefix}/${file})
      message(SEND_ERROR "not installed: ${file}")
    endif()
  endforeach()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})

# bin/ holds the programs and nothing else.
file(GLOB in_bin RELATIVE ${prefix}/bin LIST_DIRECTORIES true ${prefix}/bin/*)
list(SORT in_bin)
set(expected ${PROGRAMS})
list(SORT expected)
if(NOT in_bin STREQUAL expected)
  message(SEND_ERROR "bin/ holds '${in_bin}', expected '${expected}'")
endif()
foreach(program ${PROGRAMS})
  require_files(share/man/man1/${program}.1.gz)
endforeach()

require_files(share/scopebench/PICTUREs/Default.jpg
  lib/libscopebench_graphics.a lib/libscopebench_scopes.a lib/libscopebench_imaging.a
  lib/cmake/ScopeBench/ScopeBenchConfig.cmake
  share/applications/scopebench.desktop share/mime/packages/scopebench.xml
  share/icons/hicolor/scalable/apps/scopebench.svg)
foreach(size 16 22 24 32 48 64 128 256)
  require_files(share/icons/hicolor/${size}x${size}/apps/scopebench.png)
endforeach()
file(GLOB unprefixed ${prefix}/lib/*.a)
list(FILTER unprefixed EXCLUDE REGEX "/libscopebench_[^/]*\\.a$")
if(unprefixed)
  message(SEND_ERROR "libraries without the project's prefix: ${unprefixed}")
endif()
file(GLOB metainfo ${prefix}/share/metainfo/*.metainfo.xml)
list(LENGTH metainfo metainfo_count)
if(NOT metainfo_count EQUAL 1)
  message(SEND_ERROR "expected one AppStream metadata file, found '${metainfo}'")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
find_program(UPDATE_MIME_DATABASE update-mime-database REQUIRED)
run(${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/scopebench.desktop)
if(out)
  message(SEND_ERROR "desktop-file-validate: ${out}")
endif()
run(${APPSTREAMCLI} validate --no-net --pedantic ${metainfo})
# The design file type as the system's database builds it.
file(COPY ${prefix}/share/mime DESTINATION ${WORK_DIR})
run(${UPDATE_MIME_DATABASE} ${WORK_DIR}/mime)
file(READ ${WORK_DIR}/mime/globs2 globs)
if(NOT globs MATCHES "application/x-scopebench-design:\\*\\.scope")
  message(SEND_ERROR "the .scope glob is not in the MIME database")
endif()

# The installed program finds its default picture under share/ (nothing lies beside it).
run(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen SCOPEBENCH_QUIT_AFTER_START=1 ${prefix}/bin/scopebench)
if(NOT out MATCHES "Картинка 800 x 480")
  message(SEND_ERROR "the installed program did not show the default picture: ${out}")
endif()
