# Driftwell on a Linux desktop: its menu entry, icon and AppStream metadata.

# The scalable icon is written from the design the window's icon is drawn from:
#   mkicon desktop/org.driftwell.Driftwell.svg
add_executable(mkicon ${PROJECT_SOURCE_DIR}/desktop/mkicon.cpp)
target_link_libraries(mkicon PRIVATE sdlplatform)
driftwell_warnings(mkicon)
