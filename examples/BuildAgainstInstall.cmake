# Shared by the package tests' scripts: installs the build tree BUILD_DIR into a fresh prefix under
# WORK_DIR, then configures and builds the project in SOURCE_DIR against that prefix only, into
# WORK_DIR/build. Needs -DBUILD_DIR, -DSOURCE_DIR, -DWORK_DIR; -DCONFIG and -DLINK_FLAGS (what the
# libraries need at link time, e.g. a sanitizer's runtime) are optional. Gives step().
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT CONFIG)
  set(CONFIG RelWithDebInfo)
endif()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
# Only the fresh prefix may provide ScopeBench; the build tree must not leak into the project.
step(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -DCMAKE_BUILD_TYPE=${CONFIG}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON
  "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
step(${CMAKE_COMMAND} --build ${WORK_DIR}/build -j 2)
set(ENV{QT_QPA_PLATFORM} offscreen)
