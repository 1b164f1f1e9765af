# What the two libraries need. The stand-ins, tests and benchmarks look for the rest themselves.

find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS regex thread)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(SQLite3 REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(cryptopp REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(jsoncpp REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(microhttpd REQUIRED IMPORTED_TARGET libmicrohttpd)
pkg_check_modules(qrencode REQUIRED IMPORTED_TARGET libqrencode)
