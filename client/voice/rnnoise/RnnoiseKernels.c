/* The translated RNNoise module with its GRU layers and the pitch search's
 * cross-correlation run natively.
 *
 * The translation evaluates each neuron's gate sum, and each lag's
 * correlation, as one long chain of float additions, so it runs at the
 * latency of an addition per term. Here the neurons of a gate (the lags of a
 * correlation) advance together, one term at a time: every sum still adds
 * exactly the same terms in exactly the same order with the same single
 * precision operations, so the results are bit for bit the module's own, but
 * the compiler can vectorise across sums. The activations are the module's
 * translated functions.
 *
 * Addresses are the module's 32-bit addresses wrapped as it wraps them, and
 * every access lands inside the linear memory's reservation, where anything
 * beyond the memory is a guard page, as for the translated code. The memory
 * never moves (growing it only opens more of the reservation), so its base
 * is read once per call. */

/* Found through the generated directory, a system include directory, so the
 * translation is compiled without our warnings. */
#include "RnnoiseKernels.h"

#include "rnnoise_wasm_patched.c"

int parlevo_rnnoise_translated_kernels = 0;

/* The module's GRU keeps its gates in 512-byte arrays on its stack. */
enum { GRU_MAX_NEURONS = 128 };

static f32 load_f32(const u8* memory, u32 address) {
    f32 value;
    memcpy(&value, memory + address, sizeof value);
    return value;
}

static u32 load_u32(const u8* memory, u32 address) {
    u32 value;
    memcpy(&value, memory + address, sizeof value);
    return value;
}

/* sums[i] += weight[j][i] * x[j] over the inputs j, each neuron in input
 * order, as (f32)weight * x + sum. */
static void accumulate(const u8* memory, f32* sums, int neurons, u32 weights, u32 stride,
                       u32 inputs, int count) {
    for (int j = 0; j < count; ++j) {
        const f32 x = load_f32(memory, inputs + (u32)j * 4u);
        const s8* row = (const s8*)(memory + (u32)(weights + (u32)j * stride));
        for (int i = 0; i < neurons; ++i) {
            sums[i] = (f32)row[i] * x + sums[i];
        }
    }
}

/* The output gate's recurrent terms: (state[j] * weight) * reset[j]. */
static void accumulate_reset(const u8* memory, f32* sums, int neurons, u32 weights, u32 stride,
                             u32 state, const f32* reset) {
    for (int j = 0; j < neurons; ++j) {
        const f32 s = load_f32(memory, state + (u32)j * 4u);
        const f32 r = reset[j];
        const s8* row = (const s8*)(memory + (u32)(weights + (u32)j * stride));
        for (int i = 0; i < neurons; ++i) {
            sums[i] = s * (f32)row[i] * r + sums[i];
        }
    }
}

static void start_sums(const u8* memory, f32* sums, int neurons, u32 bias) {
    const s8* b = (const s8*)(memory + bias);
    for (int i = 0; i < neurons; ++i) {
        sums[i] = (f32)b[i];
    }
}

/* compute_gru(const GRULayer* layer, float* state, const float* input). */
static void w2c_compute_gru(Z_rnnoise_instance_t* instance, u32 layer, u32 state, u32 input) {
    const u8* memory = instance->w2c_c.data;
    const u32 bias = load_u32(memory, layer);
    const u32 inputWeights = load_u32(memory, layer + 4u);
    const u32 recurrentWeights = load_u32(memory, layer + 8u);
    const s32 inputCount = (s32)load_u32(memory, layer + 12u);
    const s32 neurons = (s32)load_u32(memory, layer + 16u);
    const u32 activation = load_u32(memory, layer + 20u);
    if (parlevo_rnnoise_translated_kernels || neurons > GRU_MAX_NEURONS) {
        w2c_compute_gru_translated(instance, layer, state, input);
        return;
    }
    if (neurons <= 0) {
        return;
    }
    const int n = neurons;
    const int m = inputCount > 0 ? inputCount : 0;
    const u32 stride = (u32)n * 3u;
    f32 update[GRU_MAX_NEURONS];
    f32 reset[GRU_MAX_NEURONS];
    f32 output[GRU_MAX_NEURONS];
    f32 sums[GRU_MAX_NEURONS];

    /* Update gate, then reset gate: a third of the weights' columns each. */
    f32* gates[2] = {update, reset};
    for (int g = 0; g < 2; ++g) {
        const u32 column = (u32)n * (u32)g;
        start_sums(memory, sums, n, bias + column);
        accumulate(memory, sums, n, inputWeights + column, stride, input, m);
        accumulate(memory, sums, n, recurrentWeights + column, stride, state, n);
        for (int i = 0; i < n; ++i) {
            gates[g][i] = w2c_sigmoid_approx(instance, sums[i] * 0.00390625f);
        }
    }

    /* Output gate over the reset state, and the new state. */
    const u32 column = (u32)n * 2u;
    start_sums(memory, sums, n, bias + column);
    accumulate(memory, sums, n, inputWeights + column, stride, input, m);
    accumulate_reset(memory, sums, n, recurrentWeights + column, stride, state, reset);
    for (int i = 0; i < n; ++i) {
        const f32 scaled = sums[i] * 0.00390625f;
        f32 activated;
        switch (activation) {
        case 0:
            activated = w2c_tansig_approx(instance, scaled);
            break;
        case 1:
            activated = w2c_sigmoid_approx(instance, scaled);
            break;
        default:
            activated = w2c_relu(instance, scaled);
            break;
        }
        const f32 z = update[i];
        output[i] = z * load_f32(memory, state + (u32)i * 4u) + activated * (1.0f - z);
    }
    memcpy((u8*)memory + state, output, (size_t)n * sizeof(f32));
}

/* Four lanes of single precision, each operated on exactly as a scalar. */
typedef f32 v4f __attribute__((vector_size(16)));

static v4f load_v4f(const u8* memory, u32 address) {
    v4f value;
    memcpy(&value, memory + address, sizeof value);
    return value;
}

/* xcorr[k] = sum of x[j] * y[k + j] over j < len, from 0, in order of j, for
 * k < 4 * vectors. Inlined for a constant vector count, so the sums stay in
 * registers. */
static inline __attribute__((always_inline)) void xcorr_lanes(u8* memory, u32 x, u32 y, u32 xcorr,
                                                              int len, int vectors) {
    v4f sums[4] = {{0}};
    for (int j = 0; j < len; ++j) {
        const f32 xj = load_f32(memory, x + (u32)j * 4u);
        const u32 row = y + (u32)j * 4u;
        for (int v = 0; v < vectors; ++v) {
            sums[v] = xj * load_v4f(memory, row + (u32)v * 16u) + sums[v];
        }
    }
    for (int v = 0; v < vectors; ++v) {
        memcpy(memory + (u32)(xcorr + (u32)v * 16u), &sums[v], sizeof sums[v]);
    }
}

/* Blocks of 4 * vectors lags over [0, lags); the last block ends at the last
 * lag, recomputing a few already written (to the same values), so nothing
 * past y[max_pitch + len - 1] is read. */
static inline __attribute__((always_inline)) void xcorr_blocks(u8* memory, u32 x, u32 y, u32 xcorr,
                                                               int len, int lags, int vectors) {
    const int lanes = 4 * vectors;
    for (int i = 0; i < lags; i += lanes) {
        const u32 at = (u32)(i + lanes <= lags ? i : lags - lanes) * 4u;
        xcorr_lanes(memory, x, y + at, xcorr + at, len, vectors);
    }
}

/* celt_pitch_xcorr(const float* x, const float* y, float* xcorr, int len,
 * int max_pitch): the pitch search over up to 147 lags, and the 5-lag
 * autocorrelation of the downsampled signal. */
static void w2c_celt_pitch_xcorr(Z_rnnoise_instance_t* instance, u32 x, u32 y, u32 xcorr, u32 len,
                                 u32 maxPitch) {
    if (parlevo_rnnoise_translated_kernels) {
        w2c_celt_pitch_xcorr_translated(instance, x, y, xcorr, len, maxPitch);
        return;
    }
    u8* memory = instance->w2c_c.data;
    const int n = (s32)len;
    const int lags = (s32)maxPitch;
    if (lags >= 16) {
        xcorr_blocks(memory, x, y, xcorr, n, lags, 4);
    } else if (lags >= 4) {
        xcorr_blocks(memory, x, y, xcorr, n, lags, 1);
    } else {
        for (int i = 0; i < lags; ++i) {
            const u32 at = (u32)i * 4u;
            f32 sum = 0.0f;
            for (int j = 0; j < n; ++j) {
                const u32 offset = (u32)j * 4u;
                sum = load_f32(memory, x + offset) * load_f32(memory, y + at + offset) + sum;
            }
            memcpy(memory + (u32)(xcorr + at), &sum, sizeof sum);
        }
    }
}
