# Runs the game with a script and checks its exit code and, optionally, its output.
#   cmake -DEXE=... -DSCENE=... -DSCRIPT=... -DPROFILE=... -DEXPECT_RC=0 [-DEXPECT_OUTPUT=regex] [-DSEED=N]
#         [-DCLOCK=2026-12-22T10:00:00] -P RunScenario.cmake
file(REMOVE_RECURSE ${PROFILE})
file(MAKE_DIRECTORY ${PROFILE})
set(seed_args "")
if(DEFINED SEED)
  set(seed_args --seed ${SEED})
endif()
if(DEFINED CLOCK)
  list(APPEND seed_args --clock ${CLOCK})
endif()
execute_process(COMMAND ${EXE} --headless --scene ${SCENE} --profile-dir ${PROFILE} ${seed_args} --script ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
message("${out}${err}")
if(NOT "${rc}" STREQUAL "${EXPECT_RC}")
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECT_RC}")
endif()
if(DEFINED EXPECT_OUTPUT AND NOT "${out}${err}" MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match '${EXPECT_OUTPUT}'")
endif()
