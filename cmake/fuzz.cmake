# libFuzzer targets, one per fuzz/*_fuzzer.cpp; `make fuzz SECONDS=N` builds and runs them.
if(TAVREL_FUZZ)
  # clang (14 and 16 alike) rejects qpdf 11's JSON.hh in C++20 mode: its nested classes default
  # virtual destructors of containers of the still incomplete JSON. An empty body is the same
  # destructor and is only compiled once JSON is complete, so the fuzz build reads a copy of
  # the header that says so.
  set(QPDF_JSON_HEADER ${QPDF_INCLUDEDIR}/qpdf/JSON.hh)
  set(QPDF_SHIM_DIR ${CMAKE_BINARY_DIR}/qpdf-shim)
  file(READ ${QPDF_JSON_HEADER} qpdf_json)
  string(REGEX REPLACE "(virtual ~JSON_[a-z]+\\(\\)) = default;" "\\1 {}" qpdf_json "${qpdf_json}")
  file(WRITE ${QPDF_SHIM_DIR}/qpdf/JSON.hh "${qpdf_json}")
  target_include_directories(tavrel_core SYSTEM BEFORE PUBLIC ${QPDF_SHIM_DIR})

  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzzer.cpp)
  add_custom_target(fuzzers)
  foreach(src ${FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE tavrel_core)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
  endforeach()
endif()
