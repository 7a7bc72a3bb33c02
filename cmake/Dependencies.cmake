# Debian packages only; scripts/packages.txt lists them.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(CURL REQUIRED)
find_package(tinyxml2 REQUIRED)
find_package(PNG REQUIRED)
find_package(box2d REQUIRED)
# The renderer: cairo draws, FreeType reads the text face that fontconfig finds.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TARVESSA_DRAWING REQUIRED IMPORTED_TARGET cairo cairo-ft freetype2 fontconfig)
# Unicode character properties (the rule for names that show nothing).
find_package(ICU REQUIRED COMPONENTS uc)
find_package(GTest REQUIRED)
if(TARVESSA_BENCH)
  find_package(benchmark REQUIRED)
endif()

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(tarvessa_rapidjson INTERFACE)
target_include_directories(tarvessa_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})

find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
add_library(tarvessa_httplib INTERFACE)
target_include_directories(tarvessa_httplib SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(tarvessa_httplib INTERFACE Threads::Threads)
# Debian ships cpp-httplib compiled, with TLS, zlib and brotli switched on: the header must see the same
# switches, or the classes it declares differ from the ones the library was built with.
find_package(OpenSSL REQUIRED COMPONENTS SSL Crypto)
find_library(HTTPLIB_LIBRARY cpp-httplib REQUIRED)
target_link_libraries(tarvessa_httplib INTERFACE ${HTTPLIB_LIBRARY} OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)
target_compile_definitions(tarvessa_httplib INTERFACE
  CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
