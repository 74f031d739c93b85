# One smoke run of a fuzz target: every input of the repository corpus, then RUNS mutated
# inputs. New inputs go to SCRATCH (listed first), so the repository corpus is only read.
# cmake -DFUZZER=... -DCORPUS=... -DSCRATCH=... -DRUNS=N [-DDICT=...] [-DFLAGS_FILE=...] -P smoke.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/new ${SCRATCH}/artifacts)
set(args -runs=${RUNS} -seed=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix=${SCRATCH}/artifacts/)
if(DICT)
  list(APPEND args -dict=${DICT})
endif()
if(FLAGS_FILE AND EXISTS ${FLAGS_FILE})
  file(STRINGS ${FLAGS_FILE} flags)
  list(APPEND args ${flags})
endif()
execute_process(COMMAND ${FUZZER} ${args} ${SCRATCH}/new ${CORPUS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); the input is in ${SCRATCH}/artifacts")
endif()
