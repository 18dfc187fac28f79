# Every third-party library, found once and exposed as an imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Protobuf REQUIRED)

pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(LIBEDIT REQUIRED IMPORTED_TARGET libedit)

# protobuf is linked from its static archive: only the "pb" script module uses
# it, and as a shared library its relocations took a tenth of every start of
# the player, before the first frame, whether a script uses "pb" or not.
find_library(BC_PROTOBUF_STATIC_LIB NAMES libprotobuf.a REQUIRED)
add_library(bc_dep_protobuf INTERFACE)
target_include_directories(bc_dep_protobuf INTERFACE ${Protobuf_INCLUDE_DIRS})
target_link_libraries(bc_dep_protobuf INTERFACE ${BC_PROTOBUF_STATIC_LIB} ZLIB::ZLIB Threads::Threads)

# Standalone Asio is header-only.
add_library(bc_dep_asio INTERFACE)
target_compile_definitions(bc_dep_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(bc_dep_asio INTERFACE Threads::Threads)

# The static Lua 5.1 C modules (lpeg, cjson, socket core, mime core).
add_library(bc_dep_lua_modules INTERFACE)
foreach(mod lpeg cjson socket mime)
  find_library(BC_LUA_${mod}_LIB NAMES liblua5.1-${mod}.a REQUIRED)
  target_link_libraries(bc_dep_lua_modules INTERFACE ${BC_LUA_${mod}_LIB})
endforeach()
target_link_libraries(bc_dep_lua_modules INTERFACE PkgConfig::LUAJIT)

# Audio, 2D physics and navigation behind the engine's own interfaces.
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)

# libcurl, SDL_mixer, SDL_image, SDL_ttf, libedit, libcrypto and libzip, with what they pull in,
# are opened the first time they are called (src/engine/lazy), not at start:
# the code builds against their headers and links the loader, not the libraries.
function(bc_lazy_dependency target prefix)
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${${prefix}_INCLUDE_DIRS})
  target_compile_options(${target} INTERFACE ${${prefix}_CFLAGS_OTHER})
  target_link_libraries(${target} INTERFACE ${CMAKE_DL_LIBS})
endfunction()
bc_lazy_dependency(bc_dep_curl_lazy CURL)
bc_lazy_dependency(bc_dep_mixer_lazy SDL2_MIXER)
bc_lazy_dependency(bc_dep_ttf_lazy SDL2_TTF)
bc_lazy_dependency(bc_dep_editline_lazy LIBEDIT)  # the console's line editing
bc_lazy_dependency(bc_dep_image_lazy SDL2_IMAGE)
# OpenSSL (the request signing, ciphers, Base64) and libzip (asset bundles;
# it pulls in libcrypto and libbz2) likewise.
pkg_check_modules(LIBCRYPTO REQUIRED libcrypto)
bc_lazy_dependency(bc_dep_crypto_lazy LIBCRYPTO)
bc_lazy_dependency(bc_dep_zip_lazy LIBZIP)
pkg_check_modules(BOX2D REQUIRED IMPORTED_TARGET box2d)
add_library(bc_dep_recast INTERFACE)
find_path(BC_RECAST_INCLUDE NAMES Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(BC_RECAST_${lib}_LIB NAMES ${lib} REQUIRED)
  target_link_libraries(bc_dep_recast INTERFACE ${BC_RECAST_${lib}_LIB})
endforeach()
target_include_directories(bc_dep_recast INTERFACE ${BC_RECAST_INCLUDE})
