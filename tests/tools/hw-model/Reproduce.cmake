# Trains with the committed manifest's seed and compares the result with the committed model.
file(READ ${SOURCE}/latin.manifest.json manifest)
string(JSON seed GET "${manifest}" seed)
string(JSON per GET "${manifest}" samples_per_symbol)
execute_process(COMMAND ${TOOL} train --seed ${seed} --per-symbol ${per} --out ${WORK}/latin.model
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "hw-model train failed (${rc})")
endif()
file(SHA256 ${WORK}/latin.model got)
file(SHA256 ${SOURCE}/latin.model want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "retrained model ${got} differs from the committed ${want}")
endif()
