# Runs velmora-tool with ARGS (a list) and checks its exit code against EXPECTED_RC
# and, when EXPECTED_OUTPUT names a file, its standard output against that file; when
# EXPECTED_REGEX is given, the standard output must match it.
execute_process(COMMAND ${TOOL} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL EXPECTED_RC)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECTED_RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(EXPECTED_OUTPUT)
  file(READ ${EXPECTED_OUTPUT} expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "output differs from ${EXPECTED_OUTPUT} ${HINT}\n--- got:\n${out}\n--- expected:\n${expected}")
  endif()
endif()
if(EXPECTED_REGEX AND NOT out MATCHES "${EXPECTED_REGEX}")
  message(FATAL_ERROR "output does not match ${EXPECTED_REGEX}:\n${out}")
endif()
