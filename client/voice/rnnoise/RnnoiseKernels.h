#pragma once

/* Nonzero: the GRU layers run as translated from the module instead of
 * natively, so a test can hold the two against each other. Read and written
 * under the runtime lock of RnnoiseModule.c. */
extern int parlevo_rnnoise_translated_kernels;
