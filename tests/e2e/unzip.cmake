# Unpacks the Windows zip into a fresh folder for the end-to-end tests under Wine,
# after checking that it is not older than the program built beside it (a stale
# zip would test yesterday's program).
#   cmake -Dzip=<zip> -Dprogram=<driftwell.exe> -Dinto=<folder> -P unzip.cmake
foreach(v zip program into)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "unzip.cmake: -D${v}=... is missing")
  endif()
endforeach()
if(NOT EXISTS "${zip}")
  message(FATAL_ERROR "${zip} does not exist: make it with `cpack` in the build folder "
                      "(tools/windows does)")
endif()
if("${program}" IS_NEWER_THAN "${zip}")
  message(FATAL_ERROR "${zip} is older than ${program}: make it again with `cpack`")
endif()
file(REMOVE_RECURSE "${into}")
file(ARCHIVE_EXTRACT INPUT "${zip}" DESTINATION "${into}")
message(STATUS "unpacked ${zip} into ${into}")
