cmake_policy(SET CMP0054 NEW)
# cmake -DEXE=arena -DWORK=DIR -DSCRIPT=FILE -DCONTENT=DIR -P RunReplay.cmake
# Records runs and plays them again:
#  1. a scripted run (stage select tap, keys and the aim stick) ends with `dump match`; its replay
#     must print the very same dump;
#  2. a long autoplay session keeps its newest runs, and every kept run replays as recorded;
#  3. a replay file cut short or with one byte changed is refused with one line and exit code 2;
#  4. the same file under changed content says it belongs to another version (exit code 1).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(replay file rc_var out_var err_var)
  execute_process(COMMAND ${EXE} --headless replay ${file} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

# 1. The scripted run.
execute_process(COMMAND ${EXE} --headless --scene boot --profile-dir ${WORK}/scripted --script ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the scripted run failed (${rc}):\n${out}${err}")
endif()
string(FIND "${out}" "match " at REVERSE)
string(SUBSTRING "${out}" ${at} -1 scripted_dump)
file(GLOB runs ${WORK}/scripted/replays/run-*.replay)
list(LENGTH runs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the scripted run left ${count} replays: ${runs}")
endif()
replay(${runs} rc out err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the replay of the scripted run failed (${rc}):\n${out}${err}")
endif()
string(FIND "${out}" "replay: " at)
string(SUBSTRING "${out}" 0 ${at} replayed_dump)
if(NOT replayed_dump STREQUAL scripted_dump)
  message(FATAL_ERROR "the replay ends elsewhere:\nscripted:\n${scripted_dump}\nreplayed:\n${replayed_dump}")
endif()
message("scripted run and its replay end in:\n${scripted_dump}")
file(SIZE ${runs} size)
message("replay file: ${size} bytes")

# 2. An autoplay session: five runs kept, each replays as recorded.
execute_process(COMMAND ${EXE} --headless --scene main --autoplay --frames 30000 --seed 11
                        --profile-dir ${WORK}/autoplay
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 150)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "autoplay exited ${rc}: ${err}")
endif()
file(GLOB runs ${WORK}/autoplay/replays/run-*.replay)
list(LENGTH runs count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "autoplay kept ${count} replays, not the newest 5: ${runs}")
endif()
foreach(run IN LISTS runs)
  replay(${run} rc out err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "replay: [0-9]+ frames played as recorded")
    message(FATAL_ERROR "${run} did not replay as recorded (${rc}):\n${out}${err}")
  endif()
endforeach()
list(GET runs 0 sample)

# 3. Damaged files.
file(READ ${sample} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR half "${length} / 2")
string(SUBSTRING "${hex}" 0 ${half} cut)
string(SUBSTRING "${hex}" 0 80 head)
math(EXPR rest_at "80 + 2")
string(SUBSTRING "${hex}" ${rest_at} -1 rest)
foreach(case cut flipped)
  if(case STREQUAL "cut")
    set(bytes "${cut}")
  else()
    set(bytes "${head}ff${rest}")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${bytes}")
  execute_process(COMMAND printf "${escaped}" OUTPUT_FILE ${WORK}/${case}.replay)
  replay(${WORK}/${case}.replay rc out err)
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines count)
  if(NOT rc EQUAL 2 OR NOT count EQUAL 1 OR NOT err MATCHES "^arena replay: [^\n]*${case}.replay: ")
    message(FATAL_ERROR "a ${case} replay was not refused with one line and code 2 (${rc}):\n${out}${err}")
  endif()
  message("${case}: ${err}")
endforeach()

# 4. Changed content: another game.
file(COPY ${CONTENT}/ DESTINATION ${WORK}/content)
file(APPEND ${WORK}/content/Table/Table_StageList.csv "")
file(READ ${WORK}/content/Table/Table_Language.csv words)
file(WRITE ${WORK}/content/Table/Table_Language.csv "${words}")
file(APPEND ${WORK}/content/config/layers.json " ")
execute_process(COMMAND ${EXE} --headless --content ${WORK}/content replay ${sample}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 1 OR NOT err MATCHES "recorded by another version of the game")
  message(FATAL_ERROR "a replay under changed content was not refused (${rc}):\n${out}${err}")
endif()
message("${err}")
