# The two shells that show the user interface: tavrel (GTK window) and tavrel-web (HTTP on
# loopback), the user-interface assets they embed, and the shell tests.

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)

set(TAVREL_UI_DIST "${CMAKE_SOURCE_DIR}/ui/dist" CACHE PATH "Built user interface to embed (npm run ui:build)")

# Build-time tool writing the embedded asset table.
add_executable(tavrel-embed-assets src/shell/tools/embed_assets.cpp)
target_link_libraries(tavrel-embed-assets PRIVATE ZLIB::ZLIB)

# Runs on every build: the tool rescans the UI and rewrites the table only when it changed,
# so a new `npm run ui:build` is picked up without reconfiguring and an unchanged one costs
# no recompilation. Without ui/dist the placeholder page is embedded.
set(TAVREL_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets_data.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_target(tavrel_ui_assets
  COMMAND tavrel-embed-assets ${TAVREL_ASSETS_CPP} ${TAVREL_UI_DIST}
          ${CMAKE_SOURCE_DIR}/src/shell/placeholder ${CMAKE_SOURCE_DIR}/src/shell/scripts
  BYPRODUCTS ${TAVREL_ASSETS_CPP}
  COMMENT "Embedding user-interface assets"
  VERBATIM)

# Shell pieces without GTK: request routing, worker pool, shell services, assets.
file(GLOB SHELL_SOURCES CONFIGURE_DEPENDS src/shell/*.cpp)
add_library(tavrel_shell STATIC ${SHELL_SOURCES} ${TAVREL_ASSETS_CPP})
add_dependencies(tavrel_shell tavrel_ui_assets)
target_link_libraries(tavrel_shell PUBLIC tavrel_core)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/web/*.cpp)
add_library(tavrel_web_server STATIC ${WEB_SOURCES})
target_include_directories(tavrel_web_server PUBLIC ${ASIO_INCLUDE_DIR})
target_compile_definitions(tavrel_web_server PUBLIC ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(tavrel_web_server PUBLIC tavrel_shell)

add_executable(tavrel-web src/main/tavrel_web.cpp)
target_link_libraries(tavrel-web PRIVATE tavrel_web_server CLI11::CLI11)

file(GLOB GTK_SOURCES CONFIGURE_DEPENDS src/platform/gtk/*.cpp)
add_executable(tavrel src/main/tavrel.cpp ${GTK_SOURCES})
target_link_libraries(tavrel PRIVATE tavrel_shell PkgConfig::GTK3 PkgConfig::WEBKIT CLI11::CLI11)

# Tests of the shell pieces (routing, services, web server) in their own binary.
find_package(GTest REQUIRED)
include(GoogleTest)
file(GLOB SHELL_TEST_SOURCES CONFIGURE_DEPENDS tests/shell/*_test.cpp)
add_executable(tavrel_shell_tests ${SHELL_TEST_SOURCES})
target_link_libraries(tavrel_shell_tests PRIVATE tavrel_web_server GTest::gtest GTest::gtest_main)
gtest_discover_tests(tavrel_shell_tests WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60)

# Test program for the native dialogs under Xvfb (e2e/dialogs.e2e.ts).
add_executable(tavrel-dialog-probe tests/shell/gtk_dialog_probe.cpp src/platform/gtk/gtk_file_dialogs.cpp
               src/platform/gtk/gtk_main_thread.cpp)
target_link_libraries(tavrel-dialog-probe PRIVATE tavrel_core PkgConfig::GTK3)
