# rada.pc for projects built without CMake: `c++ app.cpp $(pkg-config --cflags --libs rada)`.
# The libraries are those of the `rada` export set; static ones in a group, as the game's call
# each other.
get_property(rada_pc_targets GLOBAL PROPERTY RADA_INSTALLED_LIBRARIES)
set(rada_pc_libs "")
foreach(target ${rada_pc_targets})
  string(APPEND rada_pc_libs " -l${target}")
endforeach()
set(rada_pc_requires_private "")  # what the libraries link beyond what their headers need
if(RADA_CULTURE STREQUAL "ICU")
  string(APPEND rada_pc_requires_private " icu-uc icu-i18n")
endif()
if(RADA_BUILD_LOADER)
  string(APPEND rada_pc_requires_private " libpng libturbojpeg sndfile")
endif()
# Static libraries need what they link on every link line, not only with --static.
if(BUILD_SHARED_LIBS)
  set(RADA_PC_LIBS "-L\${libdir}${rada_pc_libs}")
  set(RADA_PC_REQUIRES "")
  set(RADA_PC_REQUIRES_PRIVATE "${rada_pc_requires_private}")
else()
  set(RADA_PC_LIBS "-L\${libdir} -Wl,--start-group${rada_pc_libs} -Wl,--end-group")
  set(RADA_PC_REQUIRES "${rada_pc_requires_private}")
  set(RADA_PC_REQUIRES_PRIVATE "")
endif()
# Relative to the file itself, so the installed tree can move.
file(RELATIVE_PATH RADA_PC_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" RADA_PC_PREFIX "${RADA_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/rada.pc.in ${CMAKE_CURRENT_BINARY_DIR}/rada.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/rada.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
