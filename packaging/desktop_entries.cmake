# Run by `cmake --install` (see the install section of the top-level CMakeLists.txt): writes
# the desktop entries with the showcase directory of this installation and installs them.
# Expects VOK_SOURCE_DIR, VOK_BINARY_DIR and VOK_INSTALL_DATADIR (relative to the prefix, or
# absolute).
if(IS_ABSOLUTE "${VOK_INSTALL_DATADIR}")
  set(datadir "${VOK_INSTALL_DATADIR}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${VOK_INSTALL_DATADIR}")
endif()

# The path stands in a quoted argument of an Exec key: '"', '`', '$' and '\' take a backslash,
# which the key's own string escaping doubles; '%' is written '%%'.
set(VOK_SHOWCASE_DIR "${datadir}/vok/showcase")
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\\\\\1" VOK_SHOWCASE_DIR "${VOK_SHOWCASE_DIR}")
string(REPLACE "%" "%%" VOK_SHOWCASE_DIR "${VOK_SHOWCASE_DIR}")

set(staging "${VOK_BINARY_DIR}/packaging/applications")
foreach(program vgaintro vokapp)
  configure_file("${VOK_SOURCE_DIR}/packaging/${program}.desktop.in" "${staging}/${program}.desktop" @ONLY)
endforeach()
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE
     FILES "${staging}/vgaintro.desktop" "${staging}/vokapp.desktop")
