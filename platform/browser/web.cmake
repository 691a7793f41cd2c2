# The browser build: the same game compiled by Debian's Emscripten into a static
# site (index.html, velmoria.js, velmoria.wasm, velmoria.data, the web app's
# manifest, icons and service worker, each with its compressed copies).
# Emscripten has no SDL2, libpng or zlib here, so the build uses none of them;
# the fonts, the data files and the icons come from a native build's tools
# (VELMORIA_NATIVE_BUILD).
set(VELMORIA_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build-play" CACHE PATH "native build whose tools made the fonts and data files")
set(NATIVE_GEN ${VELMORIA_NATIVE_BUILD}/generated)
set(NATIVE_RUN ${VELMORIA_NATIVE_BUILD}/run)
set(PAGE_ICONS ${NATIVE_GEN}/icons/velmoria-32.png ${NATIVE_GEN}/icons/velmoria-256.png)
foreach(f ${NATIVE_GEN}/console_fonts.cpp ${NATIVE_GEN}/stroke_fonts_data.cpp ${PAGE_ICONS})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: build the native targets run_data and desktop_icons in ${VELMORIA_NATIVE_BUILD} first")
  endif()
endforeach()

add_compile_options(-Wall -Wextra)
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${SITE_DIR})

# Every floor of the game (docs/architecture.md), with the page for a backend.
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS
  platform/host/*.cpp platform/machine/*.cpp platform/libraries/*.cpp platform/frontend/*.cpp
  platform/headless/*.cpp platform/browser/*.cpp console/*.cpp game/*.cpp ai/*.cpp
  display/*.cpp interaction/*.cpp program/*.cpp)
file(GLOB APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(REMOVE_ITEM APP_SOURCES ${CMAKE_SOURCE_DIR}/app/velmoria_lab.cpp)  # the lab's own program, not the page's
list(APPEND WEB_SOURCES ${APP_SOURCES} ${NATIVE_GEN}/console_fonts.cpp ${NATIVE_GEN}/stroke_fonts_data.cpp)
add_executable(velmoria ${WEB_SOURCES})
target_include_directories(velmoria PRIVATE ${CMAKE_SOURCE_DIR})
# The command line's CLI11 is Debian's, a library of headers only: a folder that
# holds just its headers, since the host's include folder is not Emscripten's.
set(CLI11_HEADERS /usr/include/CLI)
if(NOT EXISTS ${CLI11_HEADERS}/CLI.hpp)
  message(FATAL_ERROR "CLI11's headers are missing (${CLI11_HEADERS}): install libcli11-dev")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include)
file(CREATE_LINK ${CLI11_HEADERS} ${CMAKE_BINARY_DIR}/include/CLI SYMBOLIC)
target_include_directories(velmoria SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/include)
target_compile_definitions(velmoria PRIVATE VELMORIA_BROWSER VELMORIA_NO_PNG VELMORIA_VERSION="${PROJECT_VERSION}")
target_compile_options(velmoria PRIVATE -O2)

# The page's data: the files a native run finds beside the program.
set(WEB_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(WEB_DATA_NAMES world90.wld world90.map zandrik.ico)
file(GLOB HAND_DATA CONFIGURE_DEPENDS data/*)
set(WEB_DATA_FILES)
foreach(name ${WEB_DATA_NAMES})
  list(APPEND WEB_DATA_FILES ${NATIVE_RUN}/${name})
endforeach()
list(APPEND WEB_DATA_FILES ${HAND_DATA})
# The worlds shipped besides World 1990, made from worlds/ by the native build.
file(GLOB WORLD_TEXTS CONFIGURE_DEPENDS worlds/*.txt)
foreach(text ${WORLD_TEXTS})
  get_filename_component(base ${text} NAME_WE)
  list(APPEND WEB_DATA_FILES ${NATIVE_RUN}/${base}.wld ${NATIVE_RUN}/${base}.map)
endforeach()
add_custom_command(OUTPUT ${WEB_DATA_DIR}/.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DATA_FILES} ${WEB_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_DATA_DIR}/.stamp
  DEPENDS ${WEB_DATA_FILES}
  COMMENT "Collecting the page's data files")
add_custom_target(web_data DEPENDS ${WEB_DATA_DIR}/.stamp)
add_dependencies(velmoria web_data)

set(PAGE_JS ${CMAKE_SOURCE_DIR}/platform/browser/page.js)
target_link_options(velmoria PRIVATE
  -O2
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM -sENVIRONMENT=web
  -lidbfs.js
  "SHELL:--pre-js ${PAGE_JS}"
  "SHELL:--preload-file ${WEB_DATA_DIR}@/data"
  "SHELL:--exclude-file ${WEB_DATA_DIR}/.stamp")
set_target_properties(velmoria PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR}
  LINK_DEPENDS "${PAGE_JS};${WEB_DATA_DIR}/.stamp")

# The page's own files beside the program's, and the compressed copies of all
# of them that the bundled server sends (scripts/serve_site.mjs).
set(PAGE_FILES)
foreach(f platform/browser/index.html platform/browser/velmoria.webmanifest platform/browser/service_worker.js)
  get_filename_component(name ${f} NAME)
  configure_file(${CMAKE_SOURCE_DIR}/${f} ${SITE_DIR}/${name} COPYONLY)
  list(APPEND PAGE_FILES ${SITE_DIR}/${name})
endforeach()
foreach(icon ${PAGE_ICONS})
  get_filename_component(name ${icon} NAME)
  add_custom_command(OUTPUT ${SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${SITE_DIR}/${name}
    DEPENDS ${icon})
  list(APPEND PAGE_FILES ${SITE_DIR}/${name})
endforeach()
find_program(VELMORIA_NODE NAMES node nodejs REQUIRED)
set(COMPRESS_SITE ${CMAKE_SOURCE_DIR}/platform/browser/compress_site.mjs)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site_compressed.stamp
  COMMAND ${VELMORIA_NODE} ${COMPRESS_SITE} ${SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/site_compressed.stamp
  DEPENDS velmoria ${COMPRESS_SITE} ${PAGE_FILES}
  COMMENT "Compressing the page's files")
add_custom_target(site ALL DEPENDS ${CMAKE_BINARY_DIR}/site_compressed.stamp)
