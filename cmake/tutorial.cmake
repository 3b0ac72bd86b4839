# The scripts the tutorial server sends to the page live in ui/src/tutorial/injected as plain
# JavaScript; they are embedded into the core as string constants at configure time.
set(TUTORIAL_SCRIPT_DIR ${CMAKE_SOURCE_DIR}/ui/src/tutorial/injected)
set(TUTORIAL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(tutorial_script_header "// Generated from ui/src/tutorial/injected by cmake/tutorial.cmake.\n#pragma once\n\nnamespace tavrel::tutorial_script_text {\n")
foreach(name eval query invoke)
  set(path ${TUTORIAL_SCRIPT_DIR}/${name}.js)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} body)
  string(APPEND tutorial_script_header "inline constexpr const char* k_${name} = R\"tavrel_js(${body})tavrel_js\";\n")
endforeach()
string(APPEND tutorial_script_header "\n}  // namespace tavrel::tutorial_script_text\n")
# Written through a copy so that an unchanged header keeps its time stamp.
file(WRITE ${TUTORIAL_GENERATED_DIR}/app/tutorial_script_text.hpp.new "${tutorial_script_header}")
configure_file(${TUTORIAL_GENERATED_DIR}/app/tutorial_script_text.hpp.new
               ${TUTORIAL_GENERATED_DIR}/app/tutorial_script_text.hpp COPYONLY)
target_include_directories(tavrel_core PRIVATE ${TUTORIAL_GENERATED_DIR})

# Standalone Asio, header-only, for the tutorial server's sockets.
target_compile_definitions(tavrel_core PRIVATE ASIO_STANDALONE ASIO_NO_DEPRECATED)
