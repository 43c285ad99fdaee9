# Trains with the committed manifest's settings and compares the result (the model and its
# context file) with the committed ones.
file(READ ${SOURCE}/latin.manifest.json manifest)
string(JSON seed GET "${manifest}" seed)
string(JSON per GET "${manifest}" samples_per_symbol)
string(JSON perCalculator GET "${manifest}" samples_per_calculator_symbol)
string(JSON writers GET "${manifest}" writers_share)
execute_process(COMMAND ${TOOL} train --seed ${seed} --per-symbol ${per} --per-calculator ${perCalculator}
    --writers ${writers} --out ${WORK}/latin.model
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "hw-model train failed (${rc})")
endif()
foreach(f latin.model latin.ngram)
  file(SHA256 ${WORK}/${f} got)
  file(SHA256 ${SOURCE}/${f} want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "retrained ${f} ${got} differs from the committed ${want}")
  endif()
endforeach()
