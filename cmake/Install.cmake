# What `cmake --install` gives: the two libraries, the public headers and the package that finds them.
#
#   find_package(Korvex 1 REQUIRED)
#   Korvex::Api     the headers, for a host that loads libBrisel with dlopen
#   Korvex::Brisel  the headers and the library, for a host that links it

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/Korvex)
set_target_properties(korvex_api PROPERTIES EXPORT_NAME Api)

install(TARGETS Brisel Dravelin korvex_api EXPORT KorvexTargets INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/korvex TYPE INCLUDE)
install(EXPORT KorvexTargets NAMESPACE Korvex:: DESTINATION ${package_folder})

write_basic_package_version_file(KorvexConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/KorvexConfig.cmake ${PROJECT_BINARY_DIR}/KorvexConfigVersion.cmake DESTINATION ${package_folder})
