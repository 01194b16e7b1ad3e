# Prepares wasm2c's translation of RNNoise for RnnoiseKernels.c:
#   cmake -DINPUT=<rnnoise_wasm.c> -DOUTPUT=<rnnoise_wasm_patched.c> -P PatchTranslation.cmake
# Every edit must apply exactly as expected; a different wasm2c or module
# fails the build here rather than silently running the slow path.
file(READ ${INPUT} text)

function(replace_required from to expected)
  string(LENGTH "${text}" before)
  string(REPLACE "${from}" "" stripped "${text}")
  string(LENGTH "${stripped}" after)
  string(LENGTH "${from}" length)
  math(EXPR count "(${before} - ${after}) / ${length}")
  if(NOT count EQUAL expected)
    message(FATAL_ERROR "wasm2c output: expected ${expected} x '${from}', found ${count}")
  endif()
  string(REPLACE "${from}" "${to}" replaced "${text}")
  set(text "${replaced}" PARENT_SCOPE)
endfunction()

# Each load is followed by an empty asm that takes the value in a general
# register, so that a load whose value is unused still faults on a guard
# page. It costs a register move per float load and stops GCC from
# vectorising or scheduling across loads. Nothing recovers from a fault here
# anyway (the process ends), so only a dead out-of-bounds load could behave
# differently, and RNNoise has none that matter.
replace_required("wasm_asm(\"\" ::\"r\"(result));" "" 2)

# The GRU layers are about half of RNNoise's time. RnnoiseKernels.c runs them
# natively; the translation stays, under another name, as the reference and
# for the shapes the native one does not take.
replace_required(
  "static void w2c_compute_gru(Z_rnnoise_instance_t* instance, u32 w2c_p0, u32 w2c_p1, u32 w2c_p2) {"
  "static void w2c_compute_gru_translated(Z_rnnoise_instance_t* instance, u32 w2c_p0, u32 w2c_p1, u32 w2c_p2) {"
  1)
replace_required(
  "static void w2c_compute_gru(Z_rnnoise_instance_t*, u32, u32, u32);"
  "static void w2c_compute_gru(Z_rnnoise_instance_t*, u32, u32, u32);\nstatic void w2c_compute_gru_translated(Z_rnnoise_instance_t*, u32, u32, u32);"
  1)

file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
