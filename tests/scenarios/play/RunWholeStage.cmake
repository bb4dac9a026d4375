# cmake -DEXE=arena -DSCRIPT=FILE -DPROFILE=DIR -DSEED=N -DCLOCK=TIME -P RunWholeStage.cmake
# Plays the whole-stage script from a fresh profile, then the run's kept replay: the replay must
# play as recorded and end in the very `dump match` the script printed last.
file(REMOVE_RECURSE ${PROFILE})
file(MAKE_DIRECTORY ${PROFILE})
execute_process(COMMAND ${EXE} --headless --scene boot --profile-dir ${PROFILE} --seed ${SEED} --clock ${CLOCK}
                        --script ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the scripted run failed (${rc}):\n${out}${err}")
endif()
string(FIND "${out}" "match " at REVERSE)
string(SUBSTRING "${out}" ${at} -1 scripted_dump)
file(GLOB runs ${PROFILE}/replays/run-*.replay)
list(LENGTH runs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the run left ${count} replays: ${runs}")
endif()
execute_process(COMMAND ${EXE} --headless replay ${runs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT out MATCHES "replay: [0-9]+ frames played as recorded\n")
  message(FATAL_ERROR "the run's replay failed (${rc}):\n${out}${err}")
endif()
string(FIND "${out}" "replay: " at)
string(SUBSTRING "${out}" 0 ${at} replayed_dump)
if(NOT replayed_dump STREQUAL scripted_dump)
  message(FATAL_ERROR "the replay ends elsewhere:\nscripted:\n${scripted_dump}\nreplayed:\n${replayed_dump}")
endif()
message("the run and its replay end in:\n${scripted_dump}")
