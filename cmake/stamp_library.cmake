# The program looks for its default templates in templates/ beside itself, so the build
# folder gets the same layout as an installation.
add_custom_target(default_templates ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/templates
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/templates/default_stamps.json
          ${CMAKE_BINARY_DIR}/templates/default_stamps.json
  DEPENDS ${CMAKE_SOURCE_DIR}/templates/default_stamps.json)
