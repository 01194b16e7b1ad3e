#pragma once

/* One instance of the RNNoise WebAssembly module with one denoise state. */

#ifdef __cplusplus
extern "C" {
#endif

enum { PARLEVO_RNNOISE_FRAME_SIZE = 480 };

typedef struct ParlevoRnnoise ParlevoRnnoise;

/* A fresh module instance and denoise state, or NULL when either fails. */
ParlevoRnnoise* parlevo_rnnoise_create(void);

/* Denoises PARLEVO_RNNOISE_FRAME_SIZE samples in the 16-bit range in place.
 * Returns 0 on success, the module's trap code otherwise. */
int parlevo_rnnoise_process(ParlevoRnnoise* rnnoise, float* frame);

/* Nonzero runs the module's hot kernels exactly as translated instead of
 * their native versions, in every instance; for tests that check the two
 * agree. */
void parlevo_rnnoise_use_translated_kernels(int translated);

void parlevo_rnnoise_destroy(ParlevoRnnoise* rnnoise);

#ifdef __cplusplus
}
#endif
