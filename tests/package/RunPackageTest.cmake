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
run("configuring the outside project" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${work}/consumer -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${work}/prefix
    "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run("building the outside project" ${CMAKE_COMMAND} --build ${work}/consumer)
run("running the outside project" ${work}/consumer/consumer)
expect("the outside project" "timer after 30 frames: 1.0 s")

# The installed program plays its demo tour from PREFIX/share/rada.
run("the installed rada" ${work}/prefix/bin/rada play --quiet --data-dir ${work}/data)

# The core alone configures with none of the host's, tests' or benchmarks' packages.
set(hidden "")
foreach(pkg CLI11 pugixml PNG GTest benchmark)
  list(APPEND hidden -DCMAKE_DISABLE_FIND_PACKAGE_${pkg}=ON)
endforeach()
run("configuring the core alone" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${work}/core -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DRADA_BUILD_HOST=OFF -DRADA_BUILD_TESTS=OFF -DRADA_BUILD_BENCH=OFF ${hidden})

file(REMOVE_RECURSE ${work})
