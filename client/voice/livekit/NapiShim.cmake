# Writes a C file defining every N-API function that LIBRARY references, each
# failing with napi_generic_failure should it ever be called.
execute_process(
  COMMAND ${NM} -D --undefined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the symbols of ${LIBRARY}")
endif()
string(REGEX MATCHALL "napi_[A-Za-z0-9_]+" names "${symbols}")
list(REMOVE_DUPLICATES names)
list(SORT names)
if(NOT names)
  message(FATAL_ERROR "${LIBRARY} references no N-API symbol; is it the expected engine?")
endif()
set(text "/* Generated from the symbols of the LiveKit engine library. */\n")
foreach(name IN LISTS names)
  string(APPEND text "int ${name}(void) { return 9; }\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
