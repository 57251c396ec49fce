# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DCONSUMER_DIR=... -DCXX=... -DGENERATOR=... -DBUILD_TYPE=...
#       [-DFLAGS=...] -P RunPackageTest.cmake

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${work})
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect what text)
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    file(REMOVE_RECURSE ${work})
    message(FATAL_ERROR "${what}: expected \"${text}\" in:\n${out}")
  endif()
endfunction()

execute_process(COMMAND mktemp -d -t rada-package.XXXXXX OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot make a temporary folder")
endif()

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${work}/prefix)
foreach(doc share/doc/rada/README.md share/doc/rada/scene-format.md share/doc/rada/scenario-format.md)
  if(NOT EXISTS ${work}/prefix/${doc})
    file(REMOVE_RECURSE ${work})
    message(FATAL_ERROR "the package has no ${doc}")
  endif()
endforeach()
run("configuring the outside project" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${work}/consumer -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${work}/prefix
    "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run("building the outside project" ${CMAKE_COMMAND} --build ${work}/consumer)
run("running the outside project" ${work}/consumer/consumer ${work}/prefix/share/rada/scenes/village)
expect("the outside project" "timer after 30 frames: 1.0 s")
expect("the outside project" "demo tour loaded: ")

# The same program built by hand with pkg-config's flags.
file(GLOB_RECURSE pc ${work}/prefix/rada.pc)
if(NOT pc)
  file(REMOVE_RECURSE ${work})
  message(FATAL_ERROR "the package has no rada.pc")
endif()
get_filename_component(pc_dir ${pc} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run("pkg-config" pkg-config --cflags --libs rada)
string(STRIP "${out}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
run("pkg-config's libdir" pkg-config --variable=libdir rada)
string(STRIP "${out}" pc_libdir)
# The rpath finds shared libraries (BUILD_SHARED_LIBS=ON) in the prefix.
run("building with pkg-config" ${CXX} -std=c++20 ${flags} ${CONSUMER_DIR}/main.cpp -o ${work}/by-hand ${pc_flags}
    -Wl,-rpath,${pc_libdir})
run("running the program built with pkg-config" ${work}/by-hand)
expect("the program built with pkg-config" "timer after 30 frames: 1.0 s")

# Every installed header compiles with what is installed alone.
file(GLOB_RECURSE headers RELATIVE ${work}/prefix/include/rada ${work}/prefix/include/rada/*.h)
set(all "")
foreach(h ${headers})
  string(APPEND all "#include \"${h}\"\n")
endforeach()
file(WRITE ${work}/all-headers.cpp "${all}")
run("compiling every installed header" ${CXX} -std=c++20 -fsyntax-only ${work}/all-headers.cpp ${pc_flags})

# The installed program plays its demo tour from PREFIX/share/rada.
run("the installed rada" ${work}/prefix/bin/rada play --quiet --data-dir ${work}/data)

# The core alone configures with RADA_BUILD_HOST=OFF alone and none of the loader's, host's,
# tests' or benchmarks' packages; asking for the tests without the host names the option.
set(hidden "")
foreach(pkg CLI11 pugixml PNG GTest benchmark)
  list(APPEND hidden -DCMAKE_DISABLE_FIND_PACKAGE_${pkg}=ON)
endforeach()
run("configuring the core alone" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${work}/core -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DRADA_BUILD_HOST=OFF ${hidden})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${work}/core-tests -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DRADA_BUILD_HOST=OFF -DRADA_BUILD_TESTS=ON
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(out "${out}${err}")
if(rc EQUAL 0)
  file(REMOVE_RECURSE ${work})
  message(FATAL_ERROR "tests without the host configured")
endif()
expect("tests without the host" "RADA_BUILD_TESTS=ON needs RADA_BUILD_HOST=ON")

file(REMOVE_RECURSE ${work})
