# The web build's libraries: the C libraries built for WebAssembly by scripts/build-web-deps from Debian's
# source packages, and the header-only C++ libraries read from Debian's own -dev packages. The targets
# carry the names find_package gives the desktop build, so the rest of the build is the same.
set(BRICKVOLLEY_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "where scripts/build-web-deps installed the web build's libraries")
set(web_prefix "${BRICKVOLLEY_WEB_DEPS}")
foreach(library SDL2 box2d sqlite3 sodium SDL2_ttf freetype SDL2_mixer)
  if(NOT EXISTS "${web_prefix}/lib/lib${library}.a")
    message(FATAL_ERROR "${web_prefix}/lib/lib${library}.a is missing: run scripts/build-web-deps (make web does)")
  endif()
endforeach()

# Only these folders of the machine's /usr/include are seen, never the rest: its C headers are not the web's.
set(web_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${web_host_headers}/SDL2")
foreach(folder nlohmann spdlog fmt CLI stb)
  if(NOT EXISTS "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK "/usr/include/${folder}" "${web_host_headers}/${folder}" SYMBOLIC)
endforeach()
# The picture loader's declarations only: the page decodes its pictures with stb's header-only decoder
# (engine/gfx/image_library_web.cpp), behind SDL_image's own functions.
file(CREATE_LINK "/usr/include/SDL2/SDL_image.h" "${web_host_headers}/SDL2/SDL_image.h" SYMBOLIC)

function(web_library target archive)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${web_prefix}/lib/${archive}")
  target_include_directories(${target} SYSTEM INTERFACE ${ARGN})
endfunction()

web_library(SDL2::SDL2 libSDL2.a "${web_prefix}/include/SDL2")
web_library(box2d::box2d libbox2d.a "${web_prefix}/include")
web_library(SQLite::SQLite3 libsqlite3.a "${web_prefix}/include")
web_library(PkgConfig::SODIUM libsodium.a "${web_prefix}/include")
web_library(web_freetype libfreetype.a "${web_prefix}/include/freetype2")
web_library(PkgConfig::SDL2_TTF libSDL2_ttf.a "${web_prefix}/include/SDL2")
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE web_freetype)
web_library(PkgConfig::SDL2_MIXER libSDL2_mixer.a "${web_prefix}/include/SDL2")

foreach(target nlohmann_json::nlohmann_json spdlog::spdlog CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE "${web_host_headers}")
endforeach()
# Debian's spdlog is built against its fmt: both are used header-only here.
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${web_host_headers}/SDL2")

# <coroutine> as the web's C++ library spells it (web/include/coroutine), ahead of the library's own headers.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/include")

# Exceptions are part of the game's C++ (a thread that cannot start, a parse that fails): keep them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
