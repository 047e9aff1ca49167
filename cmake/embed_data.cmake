# korvane_embed_data(TARGET FILE NAMESPACE SYMBOL): the bytes of FILE (relative to the source
# folder) become `extern const std::string_view NAMESPACE::SYMBOL` in TARGET. The file is read at
# configure time and a change to it re-runs the configuration, so the bytes are never stale.
function(korvane_embed_data target file namespace symbol)
  set(source ${CMAKE_SOURCE_DIR}/${file})
  file(READ ${source} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," KORVANE_EMBED_BYTES "${hex}")
  set(KORVANE_EMBED_SOURCE ${file})
  set(KORVANE_EMBED_NAMESPACE ${namespace})
  set(KORVANE_EMBED_SYMBOL ${symbol})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  string(MAKE_C_IDENTIFIER ${file} stem)
  set(out ${CMAKE_BINARY_DIR}/generated/embedded_${stem}.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/embedded_data.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
