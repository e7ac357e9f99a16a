# Runs statehash natively and under node with the same arguments and fails
# unless both print the same lines.
#   cmake -Dnative=PROGRAM -Dwasm="NODE;ARGS;PROGRAM.js" [-Dargs="ARG;..."] -P samehash.cmake
foreach(side native wasm)
  execute_process(COMMAND ${${side}} ${args} OUTPUT_VARIABLE out_${side}
                  ERROR_VARIABLE err_${side} RESULT_VARIABLE status_${side})
  if(NOT status_${side} EQUAL 0)
    message(FATAL_ERROR "${side} statehash failed (${status_${side}}): ${err_${side}}")
  endif()
endforeach()
message("native:\n${out_native}")
if(NOT out_native STREQUAL out_wasm)
  message(FATAL_ERROR "the WebAssembly build differs from the native one:\n${out_wasm}")
endif()
message("WebAssembly: the same")
