# Third-party libraries, all from Debian packages (see scripts/install-deps).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)

if(VELMORA_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VELMORA_BENCH)
  find_package(benchmark REQUIRED)
endif()
