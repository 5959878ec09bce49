cmake_minimum_required(VERSION 3.25)
# Installs a build tree into a fresh prefix, builds the render example against that prefix only,
# and renders a design of each kind onto the workbench's default picture. Called by ctest with
# -DBUILD_DIR, -DSOURCE_DIR (this folder), -DPICTURE, -DWORK_DIR, -DCONFIG and -DLINK_FLAGS.
if(NOT DEFINED PICTURE)
  message(FATAL_ERROR "PICTURE is not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../BuildAgainstInstall.cmake)
set(render ${WORK_DIR}/build/render)

# The picture beside the designs, named relative to them.
set(designs ${WORK_DIR}/designs)
file(MAKE_DIRECTORY ${designs}/pictures)
file(COPY_FILE ${PICTURE} ${designs}/pictures/panel.jpg)
function(write_design name body)
  file(WRITE ${designs}/${name}.scope "{\n  \"format\": \"scopebench-design\",\n  \"version\": 1,\n  \"picture\": \"pictures/panel.jpg\"${body}\n}\n")
endfunction()

write_design(none "")
step(${render} ${designs}/none.scope 0 ${WORK_DIR}/plain.bmp)
file(SHA256 ${WORK_DIR}/plain.bmp plain)

foreach(kind line ring switch)
  write_design(${kind} ",
  \"indicator\": {
    \"kind\": \"${kind}\",
    \"left\": 40,
    \"top\": 30,
    \"name\": \"Давление\",
    \"units\": \"(bar)\",
    \"style\": 2,
    \"compact\": false,
    \"transparent\": false,
    \"visible\": true,
    \"min\": -50,
    \"max\": 50,
    \"begNeg\": -35,
    \"endNeg\": -45,
    \"begPos\": 0.5,
    \"endPos\": 1,
    \"mode\": \"threshold\",
    \"filter\": 3
  }")
  set(hashes ${plain})
  foreach(value 0 0.75 40)
    set(out ${WORK_DIR}/${kind}-${value}.bmp)
    step(${render} ${designs}/${kind}.scope ${value} ${out})
    file(SHA256 ${out} hash)
    if(hash IN_LIST hashes)
      message(FATAL_ERROR "${kind} at ${value}: the picture equals another one (${out})")
    endif()
    list(APPEND hashes ${hash})
  endforeach()
endforeach()

# A design the library refuses: a Russian message naming the key, exit code 1, no picture.
file(WRITE ${designs}/newer.scope "{\"format\": \"scopebench-design\", \"version\": 4, \"picture\": \"\"}")
execute_process(COMMAND ${render} ${designs}/newer.scope 0 ${WORK_DIR}/newer.bmp
  RESULT_VARIABLE result ERROR_VARIABLE message)
if(NOT result EQUAL 1 OR NOT message MATCHES "newer.scope.*«version»" OR EXISTS ${WORK_DIR}/newer.bmp)
  message(FATAL_ERROR "a newer design: exit ${result}, message: ${message}")
endif()
