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

# The GRU layers are about half of RNNoise's time and the pitch search's
# cross-correlation the next hot spot. RnnoiseKernels.c runs both natively;
# their translations stay, under another name, as the reference and for the
# shapes the native versions do not take.
function(hook name params)
  string(REPLACE ";" ", " types "${params}")
  set(args "")
  set(index 0)
  foreach(type IN LISTS params)
    string(APPEND args ", ${type} w2c_p${index}")
    math(EXPR index "${index} + 1")
  endforeach()
  replace_required("static void ${name}(Z_rnnoise_instance_t* instance${args}) {"
    "static void ${name}_translated(Z_rnnoise_instance_t* instance${args}) {" 1)
  replace_required("static void ${name}(Z_rnnoise_instance_t*, ${types});"
    "static void ${name}(Z_rnnoise_instance_t*, ${types});\nstatic void ${name}_translated(Z_rnnoise_instance_t*, ${types});"
    1)
  set(text "${text}" PARENT_SCOPE)
endfunction()
hook(w2c_compute_gru "u32;u32;u32")
hook(w2c_celt_pitch_xcorr "u32;u32;u32;u32;u32")

file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
