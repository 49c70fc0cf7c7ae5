# Runs one libFuzzer program for a bounded time over a copy of its seed corpus.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(EXISTS ${SEED})
  file(COPY ${SEED}/ DESTINATION ${WORK})
endif()
execute_process(COMMAND ${EXE} -max_total_time=${SECONDS} -max_len=65536 ${WORK}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${EXE} failed with ${rc}")
endif()
