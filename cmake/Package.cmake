# `make package`: the Debian packages scopebench (the program and its desktop files) and
# scopebench-dev (headers, static libraries, the CMake package), built by CPack.
set(SCOPEBENCH_HOMEPAGE https://scopebench.example.org CACHE STRING
  "The project's home page; the metadata's screenshot is screenshot.png there")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scopebench)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ScopeBench)
set(CPACK_PACKAGE_CONTACT "ScopeBench developers <developers@scopebench.example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SCOPEBENCH_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME scopebench)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION graphics)
# The libraries the programs link come from the binaries; what they only open at run time is
# named here: the window's fonts (Tahoma, DejaVu Sans where a glyph is missing) and Qt's own
# Russian texts for its standard dialogs.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-wine, fonts-dejavu-core, qt6-translations-l10n")
# Each description: its summary line, then the long text (CPack indents it).
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "designer and checker of indicators painted into a panel picture
A workbench for indicators of instantaneous values: a ring dial, a line scale
with a lamp and a two-state switch lamp, painted straight into a picture of a
control panel. Load a picture, place an indicator, set its range, control
bounds, look and filter, drive it with a test signal, watch each value in its
zone colour, and save the picture with the indicator in it. From the command
line, scopebench-check runs a design through a scripted signal,
scopebench-render writes a design's picture with its indicators at given
values, and scopebench-panel shows a design's panel with live values from an
MQTT broker, records them, keeps their history, writes snapshots and serves the
panel to browsers; scopebench-history exports that history.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME scopebench-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "qt6-base-dev, libjpeg-dev")
set(CPACK_DEBIAN_DEV_DESCRIPTION "ScopeBench drawing, indicator and picture libraries (development files)
Static libraries and headers of ScopeBench's drawing surface, indicators and
picture loading, with a CMake package: find_package(ScopeBench) and the
targets ScopeBench::graphics, ScopeBench::scopes and ScopeBench::imaging.")

include(CPack)
