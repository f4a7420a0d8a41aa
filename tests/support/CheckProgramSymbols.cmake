# Fails unless the program's binary defines every symbol in SYMBOLS (demangled names, ";"-separated).
# A static link drops object files nothing refers to, so a library can build and pass its own tests
# and still be missing from the program.
execute_process(COMMAND ${NM} --defined-only -C ${BINARY} OUTPUT_VARIABLE defined RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${BINARY}")
endif()
foreach(symbol IN LISTS SYMBOLS)
  string(FIND "${defined}" "${symbol}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${BINARY} lacks ${symbol}")
  endif()
endforeach()
