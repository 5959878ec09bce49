# Installs a build tree into a fresh prefix, then configures, builds and runs the consumer
# against that prefix only. Called by ctest with -DBUILD_DIR, -DSOURCE_DIR, -DWORK_DIR, -DCONFIG
# and -DLINK_FLAGS (what the libraries need at link time, e.g. a sanitizer's runtime).
include(${CMAKE_CURRENT_LIST_DIR}/../BuildAgainstInstall.cmake)
step(${WORK_DIR}/build/consumer)
