# Makes the large folders of the window's end-to-end test, once: ROOT/big
# with 30,000 empty .txt files, 40 .dat files and a folder; ROOT/few with 3
# files; ROOT/some with 70. Made here rather than by the test because wine
# takes minutes to create that many files in one folder.
#
# Usage: cmake -DROOT=folder -P make_large_folders.cmake
if(EXISTS "${ROOT}/made")
  return()
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}/big/sub" "${ROOT}/few" "${ROOT}/some")

function(make_files folder prefix count extension)
  set(names "")
  foreach(index RANGE 1 ${count})
    list(APPEND names "${folder}/${prefix}${index}${extension}")
    # In bundles: one long list costs CMake far more than many short ones.
    list(LENGTH names length)
    if(length EQUAL 1000)
      file(TOUCH ${names})
      set(names "")
    endif()
  endforeach()
  if(names)
    file(TOUCH ${names})
  endif()
endfunction()

make_files("${ROOT}/big" f 30000 .txt)
make_files("${ROOT}/big" g 40 .dat)
make_files("${ROOT}/few" f 3 "")
make_files("${ROOT}/some" f 70 "")
file(TOUCH "${ROOT}/made")
