# cmake -DEXE=arena -DPROFILE=DIR -P RunAutoplay.cmake
# A short autoplay start saves the fresh profile; a long one must then have paid gold and
# experience into it and have come back to the lobby to play more than one run.
file(REMOVE_RECURSE ${PROFILE})
file(MAKE_DIRECTORY ${PROFILE})

function(read_profile prefix)
  execute_process(COMMAND ${EXE} profile show --profile-dir ${PROFILE} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "arena profile show failed (${rc}): ${err}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  list(GET lines 0 game)
  list(GET lines 1 etc)
  string(JSON exp GET "${game}" exp)
  string(JSON value GET "${game}" goldList 0 value)
  string(JSON rand GET "${game}" goldList 0 randValue)
  math(EXPR gold "${value} + ${rand}")
  string(JSON battles GET "${etc}" battleCount)
  set(${prefix}_exp ${exp} PARENT_SCOPE)
  set(${prefix}_gold ${gold} PARENT_SCOPE)
  set(${prefix}_battles ${battles} PARENT_SCOPE)
endfunction()

function(autoplay frames)
  execute_process(COMMAND ${EXE} --headless --scene main --autoplay --frames ${frames} --seed 7
                          --profile-dir ${PROFILE}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 150)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "autoplay for ${frames} frames exited ${rc}: ${err}")
  endif()
endfunction()

autoplay(60)
read_profile(before)
# Twelve minutes of game time: several whole runs of stage 1.
autoplay(43200)
read_profile(after)
message("gold ${before_gold} -> ${after_gold}, experience ${before_exp} -> ${after_exp}, "
        "runs ${before_battles} -> ${after_battles}")
if(NOT after_gold GREATER before_gold)
  message(FATAL_ERROR "autoplay paid no gold into the profile")
endif()
if(NOT after_exp GREATER before_exp)
  message(FATAL_ERROR "autoplay paid no experience into the profile")
endif()
math(EXPR runs "${after_battles} - ${before_battles}")
if(runs LESS 2)
  message(FATAL_ERROR "autoplay finished ${runs} run(s); it should go back to the lobby and play on")
endif()
